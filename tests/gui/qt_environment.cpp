// One application object for every test of the windows; the test command runs them on a display.
#include <QApplication>
#include <gtest/gtest.h>
#include <memory>

#include "app/gui/gui_main.h"
#include "application_end.h"

namespace {

class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        application_ = std::make_unique<QApplication>(argc_, argv_.data());
        tarvok::gui::SetUpApplicationLook();
    }
    void TearDown() override { tarvok::testing::EndApplication(application_); }

private:
    int argc_ = 1;
    char name_[16] = "tarvok_gui_test";
    std::array<char*, 2> argv_{name_, nullptr};
    std::unique_ptr<QApplication> application_;
};

// Google Test takes ownership of the environment.
[[maybe_unused]] ::testing::Environment* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(std::make_unique<QtEnvironment>().release());

}  // namespace
