#include "res/StringIds.h"
#include "res/Strings.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct KnownString {
    std::uint32_t id;
    const wchar_t* text;
};

// Texts that other texts are joined with, and texts whose exact characters matter: doubled blanks,
// a backslash, a non-ASCII sign, a Latin letter among Cyrillic ones, the lowest and highest ids.
const KnownString kKnownStrings[] = {
    {IDS_ATTENTION, L"Внимание"},
    {IDS_OLE_INIT_FAILED, L"OLE initialization failed.  Make sure that the OLE libraries are the correct version."},
    {IDS_SERVER_CONNECTION_LOST, L"Пропала связь с KYN-сервером"},
    {IDS_SAVE_CHANGES, L"Сохранить изменения в проекте"},
    {IDS_PAGE, L"Страница"},
    {IDS_SPLASH_PRODUCT, L"Программное обеспечение  QUORVEL®"},
    {IDS_GRID_SNAP, L"Включить привязку  к сетке"},
    {IDS_PANEL_CLIPBOARD, L"Копирование\\вставка"},
    {IDS_COMPILE_TO, L"Cкомпилировать в"},
    {IDS_CONFIRM_DELETE_PAGE, L"Вы действительно хотите удалить страницу из проекта?"},
    {IDS_EXE_BUILD_ERROR, L"Ошибка создания исполняемого модуля. Попробуйте ещё раз."},
    {IDS_OPC_STARTED, L"запущен"},
};

TEST(LoadResString, ReturnsTheExactText) {
    for (const auto& known : kKnownStrings) {
        SCOPED_TRACE(known.id);
        EXPECT_EQ(LoadResString(known.id), known.text);
    }
}

// The same texts spelled by code point, so a source read in the wrong encoding cannot pass.
TEST(LoadResString, TextIsDecodedFromUtf8) {
    EXPECT_EQ(LoadResString(IDS_ATTENTION), L"\u0412\u043D\u0438\u043C\u0430\u043D\u0438\u0435");
    EXPECT_EQ(LoadResString(IDS_SPLASH_PRODUCT).back(), L'\u00AE');
    EXPECT_EQ(LoadResString(IDS_COMPILE_TO).substr(0, 2), L"C\u043A");
}

// Ids around and between known ones: a search that lands on a neighbour would return its text.
TEST(LoadResString, UnknownIdGivesEmptyTextAndADebugLine) {
    for (const std::uint32_t id : {0u, 99u, 102u, 467u, 598u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(id);
        testing::internal::CaptureStderr();
        const std::wstring text = LoadResString(id);
        const std::string debugLine = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(text.empty());
        EXPECT_NE(debugLine.find("[res]"), std::string::npos) << debugLine;
        EXPECT_NE(debugLine.find(std::to_string(id)), std::string::npos) << debugLine;
    }
}

TEST(LoadResString, KnownIdWritesNoDebugLine) {
    testing::internal::CaptureStderr();
    LoadResString(IDS_ATTENTION);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

}  // namespace
