/*
 * Checks the list of recently opened projects both in memory, for order, uniqueness and size
 * limit, and in its round trip through a configuration file on disk.
 */
#include "app/Profile.h"

#include <gtest/gtest.h>

#include <wx/fileconf.h>
#include <wx/init.h>

#include <fstream>
#include <iterator>

#include "app/TestFolders.h"

namespace {

TEST(RecentProjects, KeepsTheNewestFirstEachOnceAndAtMostTen)
{
    RecentProjects list;
    for (int i = 1; i <= 12; ++i)
        list.Add(L"/p/" + std::to_wstring(i) + L".kpx");
    // With a limit of ten, the loop leaves 12 down to 3. Adding 5 again moves it to the front, so
    // 12 falls to index 1 and the size stays the same.
    list.Add(L"/p/5.kpx");
    ASSERT_EQ(list.Paths().size(), RecentProjects::kMaxEntries);
    EXPECT_EQ(list.Paths()[0], L"/p/5.kpx");
    EXPECT_EQ(list.Paths()[1], L"/p/12.kpx");
    EXPECT_EQ(std::count(list.Paths().begin(), list.Paths().end(), L"/p/5.kpx"), 1);
}

TEST(RecentProjects, AreWrittenUnderLastProjectsAsFileEntriesAndReadBack)
{
    const wxInitializer toolkit;
    const TestFolder folder;
    const std::filesystem::path file = folder.Path() / "profile.ini";
    {
        // The inner scope destroys this config before the file is read as text, because
        // wxFileConfig writes its pending changes out in its destructor.
        wxFileConfig config("Quorvel", "KYN", file.string(), wxEmptyString, wxCONFIG_USE_LOCAL_FILE);
        RecentProjects list;
        list.Add(L"/p/старый.kpx");
        list.Add(L"/p/new.kpx");
        list.Write(config);
    }
    std::ifstream in(file);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_NE(text.find("[Last\\ Projects]"), std::string::npos) << text;
    EXPECT_NE(text.find("File1=/p/new.kpx"), std::string::npos) << text;

    wxFileConfig config("Quorvel", "KYN", file.string(), wxEmptyString, wxCONFIG_USE_LOCAL_FILE);
    RecentProjects read;
    read.Read(config);
    EXPECT_EQ(read.Paths(), (std::vector<std::wstring>{L"/p/new.kpx", L"/p/старый.kpx"}));
}

} // namespace
