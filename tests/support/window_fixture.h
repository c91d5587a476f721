#pragma once
// A program context for window tests: a fresh program folder, a scripted prompter, and
// the windows registry reset around each test.
#include "core/windows/forms.h"
#include "platform/data_folder.h"
#include "platform/prompter.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>
#include <memory>

namespace zvktest {

class WindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = std::make_unique<zvk::DataFolder>(temp.path());
        folder->prepare(QString());
        ctx.folder = folder.get();
        ctx.prompter = &prompter;
        zvk::setApp(&ctx);
    }
    void TearDown() override { zvk::setApp(nullptr); }

    TempFolder temp;
    std::unique_ptr<zvk::DataFolder> folder;
    zvk::ScriptedPrompter prompter;
    zvk::AppContext ctx;
};

} // namespace zvktest
