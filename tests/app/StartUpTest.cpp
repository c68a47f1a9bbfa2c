// What exists before a command line is read: the key constants and the removal of
// the toolkit's GUI options from the arguments.
#include <gtest/gtest.h>

#include "GuiOptions.h"
#include "ParamKey.h"

#include <string>
#include <vector>

TEST(ParamKey, ConstantsInDefinitionOrder)
{
    EXPECT_EQ(Key::help.id, 0);
    EXPECT_EQ(Key::params.id, 1);
    EXPECT_EQ(Key::logschema.id, 120);
    EXPECT_EQ(Key::logschema.name, QStringLiteral("logschema"));
    // The twin texts are equal as texts and counted once by the registry.
    EXPECT_TRUE(Key::schoolGroup == Key::school.name);
    EXPECT_NE(Key::schoolGroup.id, Key::school.id);
    EXPECT_EQ(paramKeyRegistrySize(), 117);
    EXPECT_FALSE(QStringLiteral("Off") == Key::off);
}

TEST(GuiOptions, AreRemovedWholeWithTheirValues)
{
    struct Case
    {
        std::vector<std::string> args;
        std::vector<std::string> kept;
    };
    const std::vector<Case> cases = {
        {{"prog", "-style", "motif", "run", "-reverse"}, {"prog", "run"}},
        {{"prog", "-style=motif", "-stylesheet=a.qss", "-stylesheet", "b.qss", "run"}, {"prog", "run"}},
        {{"prog", "-session", "s", "-widgetcount", "-graphicssystem", "raster", "-qdevel", "-qdebug", "-testability"},
         {"prog"}},
        // Only whole single-dash arguments: these reach the parser.
        {{"prog", "--reverse", "-reversed", "-session=s", "run", "-style"}, {"prog", "--reverse", "-reversed", "-session=s", "run"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> storage = c.args;
        std::vector<char*> argv;
        for (auto& s : storage)
            argv.push_back(&s[0]);
        argv.push_back(nullptr);
        int argc = static_cast<int>(storage.size());
        stripGuiOptions(argc, argv.data());
        std::vector<std::string> kept(argv.begin(), argv.begin() + argc);
        EXPECT_EQ(kept, c.kept);
        EXPECT_EQ(argv[argc], nullptr);
    }
}
