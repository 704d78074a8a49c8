/*
 * Checks how a resource is attached to an executable image: the image bytes come first, then the
 * data, then a footer made from the resource id and the data size. Tests build files with
 * exe::WriteWithResource and examine them through FindTrailer, ReadResource and the raw bytes. A
 * parameterised suite appends hand-made tails to the same image to see which ones count as a
 * trailer.
 */
#include "platform/exe/ResourceTrailer.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const fs::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::vector<std::uint8_t> Bytes(const std::string& text)
{
    return {text.begin(), text.end()};
}

class ResourceTrailer : public testing::Test {
protected:
    void SetUp() override
    {
        m_dir = fs::temp_directory_path() / ("trailer-test-" + std::to_string(::getpid()));
        fs::create_directories(m_dir);
        WriteFile(Image(), m_image);
        // Mode 0740 is unlike what a newly created file normally gets, so equal permissions later
        // show that they came from the source.
        fs::permissions(Image(), fs::perms::owner_all | fs::perms::group_read);
    }
    void TearDown() override { fs::remove_all(m_dir); }

    fs::path Image() const { return m_dir / "image"; }
    fs::path Built() const { return m_dir / "built"; }

    fs::path m_dir;
    // Zero bytes included: the image is binary.
    const std::string m_image = std::string("\x7f" "ELF\0\0 the program", 20);
};

TEST_F(ResourceTrailer, WrittenResourceReadsBackAfterAnUnchangedImageWithTheSourcesPermissions)
{
    // The explicit length keeps the zero byte: 10 bytes of tag, the zero and 4 bytes of tail make
    // 15. Without it the string would end after the tag.
    const auto data = Bytes(std::string("<Project/>\0tail", 15));
    ASSERT_TRUE(exe::WriteWithResource(Image(), Built(), exe::kEmbeddedProjectId, data));

    EXPECT_EQ(exe::ReadResource(Built(), exe::kEmbeddedProjectId), data);
    EXPECT_EQ(ReadFile(Built()).substr(0, m_image.size()), m_image);
    const auto trailer = exe::FindTrailer(Built());
    ASSERT_TRUE(trailer);
    EXPECT_EQ(trailer->offset, m_image.size());
    EXPECT_EQ(fs::status(Built()).permissions(), fs::status(Image()).permissions());
}

// A built executable may be the source of the next build: its old resource must not stay inside.
TEST_F(ResourceTrailer, WritingFromAnExecutableWithATrailerReplacesThatTrailer)
{
    ASSERT_TRUE(exe::WriteWithResource(Image(), Built(), exe::kEmbeddedProjectId, Bytes("first project")));
    const fs::path second = m_dir / "second";
    ASSERT_TRUE(exe::WriteWithResource(Built(), second, exe::kEmbeddedProjectId, Bytes("2nd")));

    // Comparing the whole file proves that neither the first project nor its footer survived in
    // between. The 3 is the length of "2nd".
    EXPECT_EQ(ReadFile(second), m_image + "2nd" + exe::FormatFooter(exe::kEmbeddedProjectId, 3));
}

struct FooterCase {
    const char* name;
    std::string tail;   // appended to the image
    bool found;
};

// WithParamInterface adds only the parameter, because ResourceTrailer already derives from
// testing::Test.
class ForeignTails : public ResourceTrailer, public testing::WithParamInterface<FooterCase> {};

TEST_P(ForeignTails, CarryNoResource)
{
    const FooterCase& c = GetParam();
    WriteFile(Built(), m_image + c.tail);
    EXPECT_EQ(exe::FindTrailer(Built()).has_value(), c.found);
    EXPECT_EQ(exe::ReadResource(Built(), exe::kEmbeddedProjectId).has_value(), c.found);
}

// Only the second tail is a whole footer with matching data. The others have no footer, claim 4096
// bytes where far fewer precede it, hold an x among the digits, or stop after the marker.
const FooterCase kFooterCases[] = {
    {"NoTrailer", "", false},
    {"ValidTrailer", "abc" + exe::FormatFooter(358, 3), true},
    {"SizeBeyondTheFile", "abc" + exe::FormatFooter(358, 4096), false},
    {"BrokenDigits", "abc" + std::string("QRVLTRLR00000166") + "00000000000000x3", false},
    {"ShorterThanAFooter", "QRVLTRLR", false},
};

std::string CaseName(const testing::TestParamInfo<FooterCase>& info)
{
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Files, ForeignTails, testing::ValuesIn(kFooterCases), CaseName);

TEST_F(ResourceTrailer, AnotherResourceIdIsNotTheProject)
{
    ASSERT_TRUE(exe::WriteWithResource(Image(), Built(), 359, Bytes("other")));
    // The trailer itself is valid, so FindTrailer succeeds; the id is compared only when the
    // resource is read.
    EXPECT_TRUE(exe::FindTrailer(Built()));
    EXPECT_FALSE(exe::ReadResource(Built(), exe::kEmbeddedProjectId));
}

TEST_F(ResourceTrailer, AFailedWriteLeavesTheTargetByteForByte)
{
    WriteFile(Built(), "the old build");
    std::string error;
    // The source image does not exist, so the write fails while a previous build is already in
    // place.
    EXPECT_FALSE(exe::WriteWithResource(m_dir / "missing", Built(), exe::kEmbeddedProjectId, Bytes("x"), &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(ReadFile(Built()), "the old build");
    // The two entries are image and built; a leftover temporary file would make three.
    EXPECT_EQ(std::distance(fs::directory_iterator(m_dir), fs::directory_iterator()), 2) << "no temporary left";
}

} // namespace
