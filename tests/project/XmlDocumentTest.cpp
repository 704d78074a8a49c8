/*
 * Drives CXmlDocument through real files in a fresh folder for each test: trees are built or
 * loaded, saved, loaded again and compared by node names, attributes and raw bytes. Nodes are
 * reached through XmlNode handles that belong to the document which gave them, and a save makes
 * the earlier ones invalid, so the tests fetch the root again after it. Refusals show as false or
 * as a null handle, with a text in LastError for files. Tests that change settings of the whole
 * process put them back before they check results.
 */
#include "project/CXmlDocument.h"

#include "project/TempFolder.h"

#include <gtest/gtest.h>
#include <libxml/parserInternals.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

namespace {

// Follows the sibling chain until a null handle ends it. Nodes other than elements are included
// under names such as #text, so the result shows stray text and comments too.
std::vector<std::wstring> ChildNames(const CXmlDocument& doc, const XmlNode& parent)
{
    std::vector<std::wstring> names;
    for (XmlNode child = doc.FirstChild(parent); child; child = doc.NextSibling(child))
        names.push_back(doc.NodeName(child));
    return names;
}

// Gives each test its own folder, an output path in it, and helpers that go through a file as the
// program does, never through text in memory.
class XmlDocumentTest : public ::testing::Test {
protected:
    // Saves `doc` and loads the file into `reloaded`.
    void SaveAndReload(CXmlDocument& doc, CXmlDocument& reloaded)
    {
        // A failed ASSERT leaves only this helper; the calling test goes on to its own checks.
        ASSERT_TRUE(doc.Save(m_file));
        ASSERT_TRUE(reloaded.Load(m_file));
    }
    // Returns the last top-level node, which is the root element only when nothing follows it in
    // the text. EXPECT is used because ASSERT cannot stand in a function that returns a value.
    XmlNode LoadText(CXmlDocument& doc, const std::string& xml)
    {
        WriteBytes(m_folder.Path() / "in.xml", xml);
        EXPECT_TRUE(doc.Load(m_folder.File("in.xml")));
        return doc.LastChild();
    }

    XmlNode LoadFirstChild(CXmlDocument& doc, const std::string& xml)
    {
        LoadText(doc, xml);
        return doc.FirstChild(doc.RootElement());
    }

    // Must be declared before m_file, whose initialiser asks it for the path; members are built in
    // order of declaration.
    TempFolder m_folder;
    std::wstring m_file = m_folder.File("out.kpx");
};

TEST_F(XmlDocumentTest, CreateBuildsARootThatLastChildReturns)
{
    CXmlDocument doc;
    EXPECT_FALSE(doc.LastChild());
    ASSERT_TRUE(doc.Create(L"Project"));
    const XmlNode root = doc.LastChild();
    EXPECT_EQ(doc.NodeName(root), L"Project");
    const XmlNode page = doc.AddElement(root, L"Page");
    doc.AddElement(root, L"Connections");
    EXPECT_EQ(ChildNames(doc, root), (std::vector<std::wstring>{L"Page", L"Connections"}));
    EXPECT_FALSE(doc.FirstChild(page));

    // A second Create replaces the whole tree: the old root and its two children are gone.
    ASSERT_TRUE(doc.Create(L"CopyObjects"));
    EXPECT_EQ(doc.NodeName(doc.LastChild()), L"CopyObjects");
    EXPECT_TRUE(ChildNames(doc, doc.LastChild()).empty());
}

TEST_F(XmlDocumentTest, NamesThatXmlCannotCarryAreRefused)
{
    CXmlDocument doc;
    EXPECT_FALSE(doc.Create(L""));
    EXPECT_FALSE(doc.Create(L"1Project"));
    ASSERT_TRUE(doc.Create(L"Project"));
    const XmlNode root = doc.LastChild();
    // One example of each fault: empty, a blank inside, a markup character, a leading digit and a
    // control character. Elements and attributes follow the same rule.
    for (const wchar_t* name : {L"", L"Back Color", L"a<b", L"9lives", L"x\x01y"}) {
        EXPECT_FALSE(doc.AddElement(root, name)) << name;
        EXPECT_FALSE(doc.SetAttribute(root, name, L"v")) << name;
    }
    // Cyrillic letters are allowed in XML names, so the check must not be limited to ASCII.
    EXPECT_TRUE(doc.SetAttribute(root, L"Частота", L"50"));
    EXPECT_EQ(doc.GetAttribute(root, L"Частота"), L"50");
}

TEST_F(XmlDocumentTest, MissingAttributeDiffersFromEmptyOne)
{
    CXmlDocument doc;
    ASSERT_TRUE(doc.Create(L"Project"));
    XmlNode root = doc.LastChild();
    ASSERT_TRUE(doc.SetAttribute(root, L"Empty", L""));

    CXmlDocument reloaded;
    SaveAndReload(doc, reloaded);
    // The handle must come from the reloaded document; the one held so far belongs to `doc`.
    root = reloaded.LastChild();
    EXPECT_EQ(reloaded.GetAttribute(root, L"Empty"), std::optional<std::wstring>(L""));
    EXPECT_EQ(reloaded.GetAttribute(root, L"Missing"), std::nullopt);
    EXPECT_EQ(reloaded.GetAttribute(root, L"empty"), std::nullopt);  // names are case-sensitive
}

TEST_F(XmlDocumentTest, AttributesKeepTheirOrderWhenReplaced)
{
    CXmlDocument doc;
    ASSERT_TRUE(doc.Create(L"Project"));
    const XmlNode root = doc.LastChild();
    for (const wchar_t* name : {L"ProjectXMLVersion", L"ComponentCount", L"ConnLinkCount"})
        ASSERT_TRUE(doc.SetAttribute(root, name, L"0"));
    // Setting an existing attribute changes its value in place. Were it removed and added again,
    // ComponentCount would come last and the text below would not be found.
    ASSERT_TRUE(doc.SetAttribute(root, L"ComponentCount", L"7"));
    ASSERT_TRUE(doc.Save(m_file));

    const std::string text = ReadBytes(m_file);
    // rfind with position 0 looks only at the start of the text, so this checks that the file
    // begins with the declaration.
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n", 0), 0u) << text;
    EXPECT_NE(text.find("<Project ProjectXMLVersion=\"0\" ComponentCount=\"7\" ConnLinkCount=\"0\"/>"),
              std::string::npos) << text;
}

TEST_F(XmlDocumentTest, SavedFileIsIndentedOneElementPerLine)
{
    CXmlDocument doc;
    ASSERT_TRUE(doc.Create(L"Project"));
    const XmlNode page = doc.AddElement(doc.LastChild(), L"Page");
    doc.AddElement(page, L"Component");
    ASSERT_TRUE(doc.Save(m_file));
    // Compares the whole file, so the two-blank indentation, the short form of the empty element
    // and the final line break are all fixed here.
    EXPECT_EQ(ReadBytes(m_file),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<Project>\n  <Page>\n    <Component/>\n  </Page>\n</Project>\n");
}

TEST_F(XmlDocumentTest, TextsRoundTripExactly)
{
    // Raw line breaks and tabs in an attribute are turned into blanks by an XML parser, so they
    // survive only when written as character references. The third text already looks like
    // references and must come back as those letters, which needs its ampersands escaped once
    // more.
    const std::vector<std::wstring> texts = {
        L"Генератор сигнала",
        L"&<>\"'",
        L"&amp; &#13; &lt;",
        L"line 1\r\nline 2\ttabbed\rend",
        L"\n  leading and trailing blanks  \t",
        L"\x1F600 outside the basic plane",
        L"",
    };
    CXmlDocument doc;
    ASSERT_TRUE(doc.Create(L"Project"));
    XmlNode element = doc.AddElement(doc.LastChild(), L"Component");
    for (std::size_t i = 0; i < texts.size(); ++i)
        ASSERT_TRUE(doc.SetAttribute(element, L"a" + std::to_wstring(i), texts[i]));

    CXmlDocument reloaded;
    SaveAndReload(doc, reloaded);
    element = reloaded.FirstChild(reloaded.LastChild());
    for (std::size_t i = 0; i < texts.size(); ++i)
        EXPECT_EQ(reloaded.GetAttribute(element, L"a" + std::to_wstring(i)), texts[i]) << i;
}

TEST_F(XmlDocumentTest, CharactersXmlCannotCarryBecomeReplacementsAndTheFileLoads)
{
    struct Case {
        std::wstring written;
        std::wstring read;
    };
    // The length 3 is given because the text would otherwise end at its zero character. The
    // expected literal is split before "b" since b is a hex digit and would be read as part of the
    // escape. Lone surrogates become U+FFFD, but a proper pair is joined: D83D and DE00 give
    // 0x10000 + 0x3D * 0x400 + 0x200 = 0x1F600. U+007F and U+0085 are allowed in XML 1.0 and stay.
    const std::vector<Case> cases = {
        {std::wstring(L"a\0b", 3), L"a\xFFFD" L"b"},
        {L"bell\x07 vt\x0B ff\x0C esc\x1B", L"bell\xFFFD vt\xFFFD ff\xFFFD esc\xFFFD"},
        {L"\xFFFE\xFFFF", L"\xFFFD\xFFFD"},
        {L"lone \xD800 high", L"lone \xFFFD high"},
        {L"lone \xDC00 low", L"lone \xFFFD low"},
        {L"pair \xD83D\xDE00", L"pair \x1F600"},
        {L"\x7F\x85 kept", L"\x7F\x85 kept"},
    };
    CXmlDocument doc;
    ASSERT_TRUE(doc.Create(L"Project"));
    XmlNode root = doc.LastChild();
    for (std::size_t i = 0; i < cases.size(); ++i)
        ASSERT_TRUE(doc.SetAttribute(root, L"a" + std::to_wstring(i), cases[i].written));

    CXmlDocument reloaded;
    SaveAndReload(doc, reloaded);
    root = reloaded.LastChild();
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(reloaded.GetAttribute(root, L"a" + std::to_wstring(i)), cases[i].read) << i;
}

TEST_F(XmlDocumentTest, NodesOtherThanElementsCarryNoAttributes)
{
    CXmlDocument doc;
    // The comment after the root makes it the last top-level node, so this handle is a comment and
    // not the project.
    const XmlNode last = LoadText(doc, "<Project a='1'><!--c--><?Page x?>text</Project><!--after-->");
    EXPECT_EQ(doc.NodeName(last), L"#comment");
    EXPECT_FALSE(doc.FirstChild(last));
    EXPECT_FALSE(doc.FirstChild(XmlNode()));

    CXmlDocument fresh;
    const XmlNode project = LoadText(fresh, "<Project a='1'><!--c--><?Page x?>text</Project>");
    EXPECT_EQ(ChildNames(fresh, project),
              (std::vector<std::wstring>{L"#comment", L"#processing-instruction", L"#text"}));

    // The first entry belongs to `doc` and the rest to `fresh`, and the loop below picks the owner
    // by that position. With the wrong owner a refusal could come from the foreign handle and not
    // from the node's kind.
    std::vector<XmlNode> others{last};
    for (XmlNode child = fresh.FirstChild(project); child; child = fresh.NextSibling(child))
        others.push_back(child);
    for (std::size_t i = 0; i < others.size(); ++i) {
        CXmlDocument& owner = i == 0 ? doc : fresh;
        EXPECT_FALSE(owner.GetAttribute(others[i], L"a")) << i;
        EXPECT_FALSE(owner.SetAttribute(others[i], L"a", L"2")) << i;
        EXPECT_FALSE(owner.AddElement(others[i], L"Page")) << i;
    }
    // The refused writes must not have reached the project element either.
    EXPECT_EQ(fresh.GetAttribute(project, L"a"), L"1");
}

TEST_F(XmlDocumentTest, SaveDropsTheTextOfLeafElementsOnly)
{
    CXmlDocument doc;
    // Component and Connections have no child elements, so their text and comments go. Page has
    // one, so the text on both sides of Component and the comment stay as they were.
    LoadText(doc, "<Project><Page>before<Component a='1'>leaf<!--gone--></Component>after<!--kept--></Page>"
                  "<Connections>only text</Connections></Project>");
    CXmlDocument reloaded;
    SaveAndReload(doc, reloaded);
    const XmlNode root = reloaded.LastChild();
    const XmlNode page = reloaded.FirstChild(root);
    EXPECT_EQ(ChildNames(reloaded, root), (std::vector<std::wstring>{L"Page", L"Connections"}));
    EXPECT_EQ(ChildNames(reloaded, page),
              (std::vector<std::wstring>{L"#text", L"Component", L"#text", L"#comment"}));
    EXPECT_TRUE(ChildNames(reloaded, reloaded.NextSibling(page)).empty());
    // The text "before" is the page's first child, so Component is the sibling after it.
    const XmlNode component = reloaded.NextSibling(reloaded.FirstChild(page));
    EXPECT_TRUE(ChildNames(reloaded, component).empty());
    EXPECT_EQ(reloaded.GetAttribute(component, L"a"), L"1");
}

TEST_F(XmlDocumentTest, HandlesTakenBeforeSaveStaySafe)
{
    // Lives outside the block so that it can be tried once more after its document is destroyed.
    XmlNode oldPage;
    {
        CXmlDocument doc;
        ASSERT_TRUE(doc.Create(L"Project"));
        const XmlNode oldRoot = doc.LastChild();
        oldPage = doc.AddElement(oldRoot, L"Page");
        ASSERT_TRUE(doc.SetAttribute(oldPage, L"name", L"Страница"));
        ASSERT_TRUE(doc.Save(m_file));

        // The document now holds the re-read tree; writes through old handles would be lost, so
        // they are refused.
        EXPECT_FALSE(doc.SetAttribute(oldPage, L"name", L"lost"));
        EXPECT_FALSE(doc.AddElement(oldRoot, L"Page"));
        EXPECT_FALSE(doc.GetAttribute(oldPage, L"name"));
        EXPECT_EQ(doc.NodeName(oldPage), L"");
        EXPECT_FALSE(doc.NextSibling(oldPage));

        // Handles fetched after the save work as usual, and a change made through them reaches the
        // file at the next save.
        const XmlNode page = doc.FirstChild(doc.LastChild());
        EXPECT_EQ(doc.GetAttribute(page, L"name"), L"Страница");
        ASSERT_TRUE(doc.SetAttribute(page, L"name", L"Новая"));
        ASSERT_TRUE(doc.Save(m_file));
    }
    CXmlDocument other;
    ASSERT_TRUE(other.Load(m_file));
    EXPECT_FALSE(other.GetAttribute(oldPage, L"name"));  // the handle outlived its document
    EXPECT_EQ(other.GetAttribute(other.FirstChild(other.LastChild()), L"name"), L"Новая");
}

TEST_F(XmlDocumentTest, SavingAnEmptyDocumentWritesNothing)
{
    CXmlDocument doc;
    EXPECT_FALSE(doc.Save(m_file));
    CXmlDocument failed;
    // A failed load leaves the document as empty as a new one, so the save after it is refused in
    // the same way and the folder stays empty.
    EXPECT_FALSE(failed.Load(m_folder.File("missing.kpx")));
    EXPECT_FALSE(failed.LastChild());
    EXPECT_FALSE(failed.Save(m_file));
    EXPECT_TRUE(std::filesystem::is_empty(m_folder.Path()));
}

// Starts with the byte-order mark FF FE and writes the low byte first: U+0413 becomes 13 04. Each
// character gives one 16-bit unit, so the text must keep to characters below U+10000.
std::string Utf16LittleEndian(const std::wstring& text)
{
    std::string bytes = "\xFF\xFE";
    for (wchar_t c : text) {
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>((c >> 8) & 0xFF);
    }
    return bytes;
}

TEST_F(XmlDocumentTest, LoadAcceptsEveryEncodingAFileDeclares)
{
    // The same name in four forms: UTF-8 without a declaration, UTF-8 with a byte-order mark,
    // windows-1251, and UTF-16 with its mark. All must give the same wide text.
    const std::vector<std::string> files = {
        "<Project name=\"\xD0\x93\xD0\xB5\xD0\xBD\xD0\xB5\xD1\x80\xD0\xB0\xD1\x82\xD0\xBE\xD1\x80\"/>",
        "\xEF\xBB\xBF<?xml version='1.0' encoding='UTF-8'?><Project name='\xD0\x93\xD0\xB5\xD0\xBD\xD0\xB5"
        "\xD1\x80\xD0\xB0\xD1\x82\xD0\xBE\xD1\x80'/>",
        "<?xml version=\"1.0\" encoding=\"windows-1251\"?><Project name=\"\xC3\xE5\xED\xE5\xF0\xE0\xF2\xEE\xF0\"/>",
        Utf16LittleEndian(L"<?xml version=\"1.0\" encoding=\"UTF-16\"?><Project name=\"Генератор\"/>"),
    };
    for (std::size_t i = 0; i < files.size(); ++i) {
        CXmlDocument doc;
        EXPECT_EQ(doc.GetAttribute(LoadText(doc, files[i]), L"name"), L"Генератор") << i;
    }
}

TEST_F(XmlDocumentTest, LoadRefusesFilesThatAreNotWellFormed)
{
    CXmlDocument doc;
    // Starts with a filled document, so the first refusal also shows that a failed load drops the
    // tree that was there before.
    ASSERT_TRUE(doc.Create(L"Project"));
    for (const std::string& text : {std::string(), std::string("<Project>"), std::string("<a/><b/>"),
                                    std::string("<Project a='\x01'/>"), std::string("plain text")}) {
        WriteBytes(m_folder.Path() / "bad.kpx", text);
        EXPECT_FALSE(doc.Load(m_folder.File("bad.kpx"))) << text;
        EXPECT_FALSE(doc.LastChild()) << text;
    }
}

// Nothing but a regular file of bounded size is read, and nothing blocks or throws: a pipe
// without a writer, an endless device, a folder, a huge sparse file.
TEST_F(XmlDocumentTest, LoadRefusesWhatIsNoRegularFileOfBoundedSizeWithAReason)
{
    const std::filesystem::path folder = m_folder.Path();
    // Opening a pipe for reading normally waits for a writer, and there is none here, so a plain
    // open would hang the test.
    ASSERT_EQ(mkfifo((folder / "pipe.kpx").c_str(), 0600), 0);
    // A link to a device: the kind of the target counts, not that of the link, and this one never
    // reaches an end.
    std::filesystem::create_symlink("/dev/zero", folder / "zero.kpx");
    std::filesystem::create_directory(folder / "folder.kpx");
    WriteBytes(folder / "huge.kpx", "<Project/>");
    // Sets the length to one byte over the limit without writing that much data. The file starts
    // with a good root element, so size alone can be the reason for the refusal.
    std::filesystem::resize_file(folder / "huge.kpx", CXmlDocument::kMaxFileSize + 1);
    WriteBytes(folder / "empty.kpx", "");

    for (const char* name : {"pipe.kpx", "zero.kpx", "folder.kpx", "huge.kpx", "empty.kpx", "missing.kpx"}) {
        CXmlDocument doc;
        EXPECT_FALSE(doc.Load((folder / name).wstring())) << name;
        EXPECT_FALSE(doc.LastError().empty()) << name;
        EXPECT_FALSE(doc.LastChild()) << name;
    }
}

TEST_F(XmlDocumentTest, AParseErrorGivesTheParsersReasonAndLine)
{
    WriteBytes(m_folder.Path() / "cut.kpx", "<?xml version=\"1.0\"?>\n<Project>\n  <Page name=\"a\">\n");
    CXmlDocument doc;
    ASSERT_FALSE(doc.Load(m_folder.File("cut.kpx")));
    EXPECT_NE(doc.LastError().find(L"строка 4"), std::wstring::npos) << doc.LastError();

    WriteBytes(m_folder.Path() / "good.kpx", "<Project/>");
    ASSERT_TRUE(doc.Load(m_folder.File("good.kpx")));
    // A load that succeeds must clear the message left by the failed one.
    EXPECT_TRUE(doc.LastError().empty());
}

TEST_F(XmlDocumentTest, TheRootElementIsFoundWhenACommentOrInstructionFollowsIt)
{
    CXmlDocument doc;
    LoadText(doc, "<Project a=\"1\"/><!-- saved --><?done?>");
    // LastChild goes by position among the top-level nodes, while RootElement goes by kind, so
    // only the second still finds the project here.
    EXPECT_EQ(doc.NodeName(doc.LastChild()), L"#processing-instruction");
    EXPECT_EQ(doc.NodeName(doc.RootElement()), L"Project");
}

TEST_F(XmlDocumentTest, CopyContentCarriesAttributesAndTheWholeSubtree)
{
    CXmlDocument source;
    const XmlNode element = LoadFirstChild(source, "<Project><Configuration k=\"v\"><Tab Name=\"x\"><Property/></Tab>"
                                             "</Configuration></Project>");
    CXmlDocument target;
    ASSERT_TRUE(target.Create(L"Configuration"));
    // Copies into an element that already exists: the target root keeps its name and takes over
    // the attributes and children of the source. The nested Property shows that the copy goes
    // below the first level.
    ASSERT_TRUE(target.CopyContent(target.LastChild(), source, element));
    ASSERT_TRUE(target.Save(m_file));
    EXPECT_NE(ReadBytes(m_file).find("<Configuration k=\"v\">\n  <Tab Name=\"x\">\n    <Property/>"), std::string::npos)
        << ReadBytes(m_file);
}

// Saving through a link writes the file it names and leaves the link a link.
TEST_F(XmlDocumentTest, SaveFollowsASymbolicLink)
{
    const std::filesystem::path real = m_folder.Path() / "real.kpx";
    const std::filesystem::path link = m_folder.Path() / "link.kpx";
    WriteBytes(real, "old");
    std::filesystem::create_symlink(real, link);
    CXmlDocument doc;
    ASSERT_TRUE(doc.Create(L"Project"));
    ASSERT_TRUE(doc.Save(link.wstring()));
    // Replacing the path by renaming a new file over it would turn the link into a plain file, so
    // the save has to work on the link's target.
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_NE(ReadBytes(real).find("<Project/>"), std::string::npos);
}

TEST_F(XmlDocumentTest, SaveRefusesAReadOnlyFileAndLeavesIt)
{
    WriteBytes(m_file, "old");
    // Replacing a file by renaming needs write permission on the folder only, so a read-only file
    // is kept only if the save looks at the file's own mode.
    ASSERT_EQ(chmod(std::filesystem::path(m_file).c_str(), 0444), 0);
    CXmlDocument doc;
    ASSERT_TRUE(doc.Create(L"Project"));
    EXPECT_FALSE(doc.Save(m_file));
    EXPECT_FALSE(doc.LastError().empty());
    EXPECT_EQ(ReadBytes(m_file), "old");
    // The empty braces stand for the end iterator, so this counts the folder's entries: the old
    // file and no temporary one.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_folder.Path()), {}), 1);
}

// Temporary files of a save that was killed are cleared by the next save into that folder;
// those of a live process stay.
TEST_F(XmlDocumentTest, SaveRemovesTheTemporaryFilesOfADeadSave)
{
    const pid_t child = fork();
    // _exit ends the child at once without running the exit handlers it shares with the test
    // process.
    if (child == 0)
        _exit(0);
    ASSERT_GT(child, 0);
    // An ended child keeps its process number until it is waited for. Only after this call does
    // the number belong to no process, which is what marks the file below as left over.
    waitpid(child, nullptr, 0);
    const std::filesystem::path dead = m_folder.Path() / (".quorvel-save-" + std::to_string(child) + "-3");
    // The parent of the test process is still running, so a file under its number must be taken as
    // in use.
    const std::filesystem::path live = m_folder.Path() / (".quorvel-save-" + std::to_string(getppid()) + "-0");
    WriteBytes(dead, "partial");
    WriteBytes(live, "partial");
    CXmlDocument doc;
    ASSERT_TRUE(doc.Create(L"Project"));
    ASSERT_TRUE(doc.Save(m_file));
    EXPECT_FALSE(std::filesystem::exists(dead));
    EXPECT_TRUE(std::filesystem::exists(live));
}

TEST_F(XmlDocumentTest, SaveIntoAMissingFolderFailsAndCreatesNothing)
{
    CXmlDocument doc;
    ASSERT_TRUE(doc.Create(L"Project"));
    EXPECT_FALSE(doc.Save(m_folder.File("missing/plant.kpx")));
    EXPECT_TRUE(std::filesystem::is_empty(m_folder.Path()));
}

TEST_F(XmlDocumentTest, SaveReplacesAFileAndKeepsItsMode)
{
    WriteBytes(m_file, "old");
    ASSERT_EQ(chmod(std::filesystem::path(m_file).c_str(), 0640), 0);
    CXmlDocument doc;
    ASSERT_TRUE(doc.Create(L"Project"));
    ASSERT_TRUE(doc.Save(m_file));

    struct stat info {};
    ASSERT_EQ(stat(std::filesystem::path(m_file).c_str(), &info), 0);
    // Masks off the file-type bits. A new file put in place of the old one gets 0640 only if the
    // save carries the mode over.
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_NE(ReadBytes(m_file).find("<Project/>"), std::string::npos);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_folder.Path()), {}), 1);

    // File("") gives the folder with a separator at its end, so the name can be added straight
    // after it.
    const std::wstring cyrillic = m_folder.File("") + L"проект.kpx";
    ASSERT_TRUE(doc.Save(cyrillic));
    EXPECT_TRUE(std::filesystem::exists(m_folder.Path() / u8"проект.kpx"));
}

// A write that fails part-way (here the file-size limit, as when the disk fills) must leave the
// previous project file as it was, byte for byte, and no partial file beside it.
TEST_F(XmlDocumentTest, FailedSaveLeavesThePreviousFileIntact)
{
    const std::string previous = "<?xml version=\"1.0\"?>\n<Project ProjectXMLVersion=\"1.2\"/>\n";
    WriteBytes(m_file, previous);
    CXmlDocument doc;
    ASSERT_TRUE(doc.Create(L"Project"));
    // Each name takes 47 bytes in UTF-8, so 200 of them come to 9400 bytes, well over the limit of
    // 4096 set below, and the write is cut off part-way.
    for (int i = 0; i < 200; ++i)
        doc.SetAttribute(doc.AddElement(doc.LastChild(), L"Page"), L"name", L"Страница с длинным именем");

    rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Going over the limit raises SIGXFSZ, which by default ends the process. When it is ignored,
    // the write fails with an error that Save can report.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Only the soft limit is lowered; with the hard limit unchanged, the process may raise it
    // again afterwards.
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    // The result is kept and checked only after the limit and the handler are back, so that the
    // test's own output and the tests after it are not held to 4096 bytes.
    const bool savedOk = doc.Save(m_file);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(savedOk);
    EXPECT_EQ(ReadBytes(m_file), previous);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_folder.Path()), {}), 1);
}

// Counts every attempt of the parser to fetch an outside resource.
int g_entityLoads = 0;
// Returning null gives the parser no input, so an attempt is counted but nothing is fetched.
xmlParserInputPtr CountingLoader(const char*, const char*, xmlParserCtxtPtr)
{
    ++g_entityLoads;
    return nullptr;
}

TEST_F(XmlDocumentTest, LoadNeverReadsExternalEntitiesOrDtds)
{
    // Lies beside the input file, where the relative name in the entity declaration would find it
    // if it were followed.
    WriteBytes(m_folder.Path() / "secret.txt", "LEAKED");
    WriteBytes(m_folder.Path() / "in.kpx",
               "<?xml version=\"1.0\"?>\n"
               "<!DOCTYPE Project SYSTEM \"http://127.0.0.1:9/project.dtd\" [\n"
               "  <!ENTITY secret SYSTEM \"secret.txt\">\n"
               "  <!ENTITY % remote SYSTEM \"http://127.0.0.1:9/remote.dtd\">\n"
               "  %remote;\n"
               "  <!ENTITY local \"inner\">\n"
               "]>\n"
               "<Project name=\"&local;\"><Page>&secret;<Component/></Page></Project>\n");
    // The loader is shared by the whole process. It is put back before the first ASSERT, which
    // could leave the test early and leave the counting loader in place.
    const xmlExternalEntityLoader previous = xmlGetExternalEntityLoader();
    xmlSetExternalEntityLoader(CountingLoader);
    g_entityLoads = 0;
    CXmlDocument doc;
    const bool loaded = doc.Load(m_folder.File("in.kpx"));
    xmlSetExternalEntityLoader(previous);

    ASSERT_TRUE(loaded);
    EXPECT_EQ(g_entityLoads, 0);
    const XmlNode root = doc.LastChild();
    EXPECT_EQ(doc.NodeName(root), L"Project");
    // An entity defined inside the file itself is still expanded, so not all entities are turned
    // off.
    EXPECT_EQ(doc.GetAttribute(root, L"name"), L"inner");
    const XmlNode page = doc.FirstChild(root);
    // The outside entity stays in the tree as a reference node without children, and the parser
    // goes on to the element after it.
    EXPECT_EQ(ChildNames(doc, page), (std::vector<std::wstring>{L"#entity-reference", L"Component"}));
    EXPECT_FALSE(doc.FirstChild(doc.FirstChild(page)));

    CXmlDocument reloaded;
    SaveAndReload(doc, reloaded);
    // Saving parses the output again, so the saved text is checked as well for content pulled in
    // from the other file.
    EXPECT_EQ(ReadBytes(m_file).find("LEAKED"), std::string::npos);
    EXPECT_EQ(reloaded.GetAttribute(reloaded.LastChild(), L"name"), L"inner");
}

}  // namespace
