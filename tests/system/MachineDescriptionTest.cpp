// Malformed machine-wide parts of a machine description: the name that becomes a folder and the
// numbers of the desktop section.
#include "support/MachineTest.h"

#include <sim/Desktop.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>

namespace {

// Starts a machine from the description and asks for its Desktop component, expecting a
// std::runtime_error whose message contains the reason. If nothing is thrown, ADD_FAILURE marks
// the case as failed. Exceptions of any other type are not caught and end the whole test.
void expectRefused(const std::string& description, const std::string& reason)
{
    try {
        test::ScopedMachine scoped(1.0, description);
        // The refusal may come from starting the machine or from reading the desktop section here;
        // either way it lands in the catch below.
        scoped.machine().component<sim::Desktop>();
        ADD_FAILURE() << "accepted";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find(reason), std::string::npos) << error.what();
    }
}

TEST(MachineDescriptionTest, NamesThatLeaveTheMachinesFolderAreRefused)
{
    // Each name is a dot segment or contains a forward or back slash, so it could not be a single
    // folder under the machines folder.
    for (const char* name : {"..", ".", "../elsewhere", "a/b", "a\\b"}) {
        SCOPED_TRACE(name);
        sim::Machine::Options options;
        // Refused before the machine makes its root, so none is left behind.
        options.root = std::filesystem::temp_directory_path() / "monovue-refused-machine";
        options.descriptionText = std::string("<machine name=\"") + name + "\"/>";
        try {
            sim::Machine::start(options);
            ADD_FAILURE() << "accepted";
        } catch (const std::runtime_error& error) {
            EXPECT_NE(std::string(error.what()).find("is not a folder name"), std::string::npos) << error.what();
        }
        // This is checked for every name, whatever message the refusal gave.
        EXPECT_FALSE(std::filesystem::exists(options.root));
    }
}

TEST(MachineDescriptionTest, MalformedDesktopNumbersAreRefusedWithTheirReason)
{
    struct Case {
        const char* desktop;
        const char* reason;
    };
    // Only the dpi case checks the full range text; the others check that the offending attribute
    // is quoted. The style value has ten hex digits, more than 32 bits hold.
    const Case cases[] = {
        {"<desktop dpi=\"0\"/>", "dpi=\"0\" is not a number from 48 to 960"},
        {"<desktop dpi=\"ninety-six\"/>", "dpi=\"ninety-six\""},
        {"<desktop width=\"-1920\"/>", "width=\"-1920\""},
        {"<desktop height=\"1080.5\"/>", "height=\"1080.5\""},
        {"<desktop><process image=\"C:\\a.exe\"><window style=\"0x1234567890\"/></process></desktop>",
         "style=\"0x1234567890\""},
        {"<desktop><process image=\"C:\\a.exe\"><window left=\"ten\"/></process></desktop>", "left=\"ten\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.desktop);
        expectRefused(std::string("<machine name=\"desk\">") + c.desktop + "</machine>", c.reason);
    }
}

} // namespace
