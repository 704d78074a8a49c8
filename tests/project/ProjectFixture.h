// The project reader and writer's test fixture: a fresh model with the fakes of ProjectFakes.h
// and a scratch folder. Tests build a project in the model, save it, read files into an empty
// model and compare.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>

#include "TempFolder.h"
#include "tests/project/ProjectFakes.h"

namespace project_test {

// Reads and writes with a fresh model, fake pages and a scratch folder.
class ProjectTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    CCommon& model() { return Common(); }
    // A component instance on a page's view, with its box; returns its index.
    int Add(FakePage& page, bool operate, const com::Guid& guid, const std::wstring& progId = kFakeProgId,
            win::RECT box = {10, 20, 72, 72});
    // The same component on both views of a page: operate instance first, as placement does.
    std::pair<int, int> AddBoth(FakePage& page, const std::wstring& progId = kFakeProgId);
    void Link(int first, int firstContact, int second, int secondContact);

    bool Save(const std::filesystem::path& file);
    void Read(const std::filesystem::path& file);
    std::filesystem::path Write(const std::string& name, const std::string& text);
    // A project file with one page whose body is the given Component elements.
    std::filesystem::path WritePage(const std::string& components, const std::string& version = "1.2");

    FakeHost host;
    TempFolder folder;
};

std::string Utf8(const std::wstring& text);
std::string ClassText(const std::wstring& progId);

}  // namespace project_test
