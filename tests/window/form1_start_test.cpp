// The window's start from the remembered credentials, and when the Login button is usable.
#include "tests/window/form1fixture.h"

namespace {

struct StartCase {
    const char* name;
    QString rememberedUser;
    QString rememberedPassword;
    QString shownPassword;
    bool ticked;
    QString loginTag; // "" while no change of the boxes has run the input handler
};

void PrintTo(const StartCase& c, std::ostream* out) {
    *out << c.name;
}

class Form1StartTest : public Form1Fixture, public ::testing::WithParamInterface<StartCase> {};

// rememberCredentials stores the values, and restart() builds a new window that reads them at
// start.
TEST_P(Form1StartTest, fillsTheSignInPanelFromTheRememberedCredentials) {
    const StartCase& c = GetParam();
    rememberCredentials(c.rememberedUser, c.rememberedPassword);
    restart();

    EXPECT_EQ(txtUsername().text(), c.rememberedUser);
    EXPECT_EQ(txtPassword().text(), c.shownPassword);
    EXPECT_EQ(chkSaveSettings().isChecked(), c.ticked);
    EXPECT_EQ(cmdLogin().tag(), c.loginTag);
    EXPECT_TRUE(control("picLogin").isVisible());

    // Login acts at once exactly when it is usable.
    server.answer(kListMailingsPath, "1\r\nrejected\r\n");
    // The reply refuses, so the count below shows only whether a request went out.
    click(cmdLogin());
    // Login sends a request exactly when its tag is "ON". An "OFF" or empty tag sends nothing.
    EXPECT_EQ(server.requests().size(), c.loginTag == "ON" ? 1 : 0);
}

// A tab counts as text, unlike blanks. A user name alone ticks the box but leaves Login "OFF"
// without a password.
INSTANTIATE_TEST_SUITE_P(
    Remembered, Form1StartTest,
    ::testing::Values(StartCase{"nothing", "", "", "", false, ""},
                      StartCase{"both", "J\u00F6rg", "s3cr\u00E9t &=", "s3cr\u00E9t &=", true,
                                "ON"},
                      StartCase{"userNameOnly", "alice", "", "", true, "OFF"},
                      // A password counts only with a user name.
                      StartCase{"passwordOnly", "", "pw", "", false, ""},
                      StartCase{"userNameOfBlanks", "   ", "", "", false, "OFF"},
                      StartCase{"userNameOfATab", "\t", "pw", "pw", true, "ON"}),
    [](const auto& info) { return std::string(info.param.name); });

using Form1StartPointerTest = Form1Fixture;
using Form1InputTest = Form1Fixture;

TEST_F(Form1StartPointerTest, bothActionButtonsGetTheHandPointerOfTheHelpPicture) {
    for (PictureButton* button : {&cmdLogin(), &cmdDownload()}) {
        // Each action button is passed to EnableButton with -1. The checks below then require a
        // bitmap cursor equal to the help picture's cursor.
        window->EnableButton(*button, -1);
        EXPECT_EQ(button->cursor().shape(), Qt::BitmapCursor) << button->objectName().toStdString();
        EXPECT_EQ(button->cursor().pixmap().toImage(),
                  control("imgHelp").cursor().pixmap().toImage());
    }
}

struct InputStep {
    QString user;
    QString password;
    bool usable;
};

TEST_F(Form1InputTest, loginIsUsableOnlyWhileBothTrimmedFieldsHoldText) {
    // In this order: each step is a change of the boxes from the previous one.
    const InputStep steps[] = {
        {"   ", "   ", false}, {"a", "   ", false}, {"  a ", " b", true}, {"", " b", false},
        {"\t", "b", true},     {"\t", "", false},   {"x", "\t", true},    {"x", "", false},
    };
    for (const InputStep& step : steps) {
        typeCredentials(step.user, step.password);
        EXPECT_EQ(cmdLogin().tag(), QString(step.usable ? "ON" : "OFF"))
            << '"' << step.user.toStdString() << "\" / \"" << step.password.toStdString() << '"';
    }
}

TEST_F(Form1InputTest, typingEitherFieldRunsTheInputCheck) {
    txtUsername().setFocus();
    // Real keystrokes, not setText, must run the input check. A user name alone leaves Login
    // "OFF".
    QTest::keyClicks(&txtUsername(), "ann");
    EXPECT_EQ(cmdLogin().tag(), "OFF");
    txtPassword().setFocus();
    QTest::keyClicks(&txtPassword(), "p");
    EXPECT_EQ(cmdLogin().tag(), "ON");
    // Backspace empties the password, so Login turns "OFF" again.
    QTest::keyClick(&txtPassword(), Qt::Key_Backspace);
    EXPECT_EQ(cmdLogin().tag(), "OFF");
}

} // namespace
