// The main of the tests that build the real main frame: the toolkit on the test's display, the
// stand-in services in the program's class registry, the profile in a test folder.
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/init.h>

#include "app/Profile.h"
#include "app/TestFolders.h"
#include "platform/com/ClassRegistry.h"
#include "platform/services/Services.h"
#include "platform/win/Win.h"

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    // Listing the tests needs no display.
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();
    const ProgramFolders folders;
    wxApp::SetInstance(new wxApp);
    if (!wxEntryStart(argc, argv))
        return 1;
    win::SetUserInterfaceThread();
    services::RegisterServiceClasses(com::ClassRegistry::Instance());
    OpenProfile();
    const int result = RUN_ALL_TESTS();
    wxEntryCleanup();
    return result;
}
