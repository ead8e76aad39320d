/*
 * Checks the main window against its design, working through the window and its controls as a user
 * would: control placement and looks, keyboard order, masking, the mailing list, the option group
 * and the usable state of the two action buttons. Each test gets a freshly opened window from
 * Form1Fixture. That window talks to a local test server whose canned replies, set before a
 * request with server.answer, decide what sign-in and download do. Shown prompts are recorded in
 * prompts. Parameterised suites expand kControls, the EnableButton states and every tag and press
 * combination into separate named tests.
 */
#include "client/servicebase.h"
#include "tests/window/form1fixture.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QInputMethodQueryEvent>
#include <QLineEdit>
#include <QListView>
#include <QRadioButton>
#include <QScreen>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

// Colour that the corner pixels of each outline shape must have.
const QColor kPanelColor(49, 97, 145);

struct ControlCase {
    const char* name;
    const char* kind;
    const char* panel;
    QRect geometry; // for labels only the top-left counts: they take the size of their text
    QString text;
    QString accessibleName;
};

// Lets gtest print a failing case as just the control name instead of a byte dump.
void PrintTo(const ControlCase& control, std::ostream* out) {
    *out << control.name;
}

// Each panel is listed in its design order. A control whose name is not in either tab order list
// is expected to refuse Tab focus.
const ControlCase kControls[] = {
    {"Label", "QLabel", "picLogin", QRect(168, 60, 0, 0), "Username:", "Username:"},
    {"txtUsername", "QLineEdit", "picLogin", QRect(168, 76, 237, 21), "", "Username"},
    {"Label1", "QLabel", "picLogin", QRect(168, 104, 0, 0), "Password:", "Password:"},
    {"txtPassword", "QLineEdit", "picLogin", QRect(168, 120, 237, 21), "", "Password"},
    {"chkSaveSettings", "QCheckBox", "picLogin", QRect(172, 165, 232, 17),
     "Save username and password for next time", "Save username and password for next time"},
    {"Shape", "OutlineShape", "picLogin", QRect(168, 164, 237, 19), "", ""},
    {"cmdLogin", "PictureButton", "picLogin", QRect(292, 204, 113, 41), "Login", "Login"},
    {"imgHelp", "QWidget", "picLogin", QRect(0, 0, 24, 24), "", ""},
    {"Label3", "QLabel", "picMailings", QRect(20, 20, 0, 0),
     "Select a mailing:", "Select a mailing:"},
    {"lstMailingCodes", "QListView", "picMailings", QRect(20, 36, 405, 249), "",
     "Select a mailing"},
    {"optType0", "QRadioButton", "picMailings", QRect(448, 37, 109, 25), "Who read ", "Who read "},
    {"optType1", "QRadioButton", "picMailings", QRect(448, 60, 109, 21), "Who clicked",
     "Who clicked"},
    {"Shape2", "OutlineShape", "picMailings", QRect(444, 36, 114, 47), "", ""},
    {"cmdDownload", "PictureButton", "picMailings", QRect(444, 96, 113, 41), "Download",
     "Download"},
};

// The keyboard order of each panel; everything else on the panels never takes the focus.
const QStringList kLoginTabOrder = {"txtUsername", "txtPassword", "chkSaveSettings", "cmdLogin"};
const QStringList kMailingsTabOrder = {"lstMailingCodes", "optType0", "optType1", "cmdDownload"};

// Takes the list by value so the constant passed in stays whole; removeOne drops only the first
// match.
QStringList without(QStringList names, const QString& name) {
    names.removeOne(name);
    return names;
}

class Form1Test : public Form1Fixture {
protected:
    // Focus and key tests read QApplication::focusWidget, which only follows keys when the window
    // is active. The assert stops the test if activation never comes.
    void showActive() {
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    // Swaps the panels directly, so focus and group tests can reach the mailings panel without a
    // sign-in round trip.
    void showMailingsPanel() {
        control("picLogin").hide();
        control("picMailings").show();
    }

    // The names of the controls that Tab visits from `first` until the focus comes back to it.
    QStringList tabCycleFrom(const char* first) {
        // The start is recorded from focusWidget rather than from `first`, so a control that
        // refuses focus shows up in the result.
        control(first).setFocus();
        QStringList visited{QApplication::focusWidget()->objectName()};
        // The 20-step cap ends the loop if Tab never returns to the start; the list then holds 21
        // names and the comparison fails.
        for (int step = 0; step < 20; ++step) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            if (QApplication::focusWidget()->objectName() == visited.front())
                break;
            visited << QApplication::focusWidget()->objectName();
        }
        return visited;
    }
};

// One test per entry of kControls, checking each field of the case against the live widget.
class Form1ControlTest : public Form1Test, public ::testing::WithParamInterface<ControlCase> {};

TEST_P(Form1ControlTest, isPlacedAsDesigned) {
    const ControlCase& expected = GetParam();
    QWidget& widget = control(expected.name);

    // Streaming className makes a failure show the class the widget really has.
    EXPECT_TRUE(widget.inherits(expected.kind)) << widget.metaObject()->className();
    EXPECT_EQ(widget.parentWidget()->objectName(), expected.panel);
    if (widget.inherits("QLabel")) {
        EXPECT_EQ(widget.pos(), expected.geometry.topLeft());
        // A label must be exactly as big as its text needs, so only its position comes from the
        // case.
        EXPECT_EQ(widget.size(), widget.sizeHint());
    } else {
        EXPECT_EQ(widget.geometry(), expected.geometry);
    }
    EXPECT_EQ(widget.property("text").toString(), expected.text);
    // The name a screen reader announces, which may differ from the visible text, as with
    // txtUsername's empty text and name "Username".
    const QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&widget);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->text(QAccessible::Name), expected.accessibleName);
    EXPECT_TRUE(widget.isVisibleTo(widget.parentWidget()));
    EXPECT_TRUE(widget.isEnabled());

    // Derived from the tab order lists. For example, Shape is in neither list and so must lack
    // TabFocus, while cmdLogin is in kLoginTabOrder and must have it.
    const bool takesFocus =
        kLoginTabOrder.contains(expected.name) || kMailingsTabOrder.contains(expected.name);
    EXPECT_EQ(bool(widget.focusPolicy() & Qt::TabFocus), takesFocus);
}

// Names each instance after the control, such as
// EveryControl/Form1ControlTest.isPlacedAsDesigned/txtUsername.
INSTANTIATE_TEST_SUITE_P(EveryControl, Form1ControlTest, ::testing::ValuesIn(kControls),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Form1Test, isAFixedWindowWithOnlyACloseBoxCentredOnTheScreen) {
    EXPECT_EQ(window->windowTitle(), "Veltrano Helper v2");
    EXPECT_FALSE(window->windowIcon().isNull());
    // Equal minimum and maximum sizes make the window impossible to resize.
    EXPECT_EQ(window->minimumSize(), QSize(576, 307));
    EXPECT_EQ(window->maximumSize(), QSize(576, 307));

    const Qt::WindowFlags flags = window->windowFlags();
    // CustomizeWindowHint turns off the default title bar buttons, so only the hinted ones appear:
    // the title and the close box, but no minimise or maximise.
    EXPECT_TRUE(flags.testFlag(Qt::CustomizeWindowHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowTitleHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));

    // Rounding while centring can leave the window a pixel off on each axis. An offset of (1, 1)
    // has Manhattan length 2 and still passes.
    const QPoint offset =
        window->geometry().center() - window->screen()->availableGeometry().center();
    EXPECT_LE(offset.manhattanLength(), 2);
}

TEST_F(Form1Test, panelsFillTheWindowAndOnlyTheSignInPanelShowsAtStart) {
    showActive();
    for (const char* panel : {"picLogin", "picMailings"})
        EXPECT_EQ(control(panel).geometry(), QRect(0, 0, 577, 309)) << panel;
    EXPECT_TRUE(control("picLogin").isVisible());
    EXPECT_FALSE(control("picMailings").isVisible());
    // At start the username box must hold the keyboard focus.
    EXPECT_EQ(QApplication::focusWidget(), &control("txtUsername"));
}

TEST_F(Form1Test, tabVisitsTheControlsOfTheVisiblePanelInOrder) {
    showActive();
    EXPECT_EQ(tabCycleFrom("txtUsername"), kLoginTabOrder);

    // The option buttons are one Tab stop; the arrow keys move between them.
    showMailingsPanel();
    // without returns a copy, so kMailingsTabOrder itself keeps optType1.
    EXPECT_EQ(tabCycleFrom("lstMailingCodes"), without(kMailingsTabOrder, "optType1"));
    control("optType0").setFocus();
    // The Down arrow is sent to optType0 itself, so the move to optType1 comes from the group's
    // own arrow handling.
    QTest::keyClick(&control("optType0"), Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), &control("optType1"));
}

// Walks the whole focus chain once round from txtUsername, keeping only Tab stops. Hidden widgets
// stay in the chain, so the expected chain is the login order followed by the mailings order, with
// no showActive needed.
TEST_F(Form1Test, focusChainFollowsTheDesignOrderAcrossBothPanels) {
    QStringList chain;
    QWidget* widget = &control("txtUsername");
    do {
        if (widget->focusPolicy() & Qt::TabFocus)
            chain << widget->objectName();
        widget = widget->nextInFocusChain();
    } while (widget != &control("txtUsername"));
    EXPECT_EQ(chain, kLoginTabOrder + kMailingsTabOrder);
}

TEST_F(Form1Test, panelPaintsTheBackgroundPictureUnscaledFromItsTopLeft) {
    const QImage panel = control("picLogin").grab().toImage();
    // Converting to the panel's format makes pixel() return comparable values for the same colour.
    const QImage picture = QImage(":/pictures/background.svg").convertToFormat(panel.format());
    // The picture is larger than the 577 by 309 panel. Matching pixels at the same coordinates
    // therefore show it was drawn unscaled and anchored at the top left.
    ASSERT_EQ(picture.size(), QSize(674, 396));
    // Places that no control covers, near three corners of the panel.
    for (const QPoint place : {QPoint(30, 40), QPoint(570, 5), QPoint(10, 300), QPoint(560, 300)})
        EXPECT_EQ(panel.pixel(place), picture.pixel(place)) << place.x() << "," << place.y();
}

struct ColourCase {
    const char* name;
    QPoint place; // inside the control; negative coordinates count from the right or bottom
    QColor colour;
};

TEST_F(Form1Test, controlsShowTheirDesignColours) {
    const ColourCase cases[] = {
        {"txtUsername", {0, 0}, Qt::black},         {"txtUsername", {-3, 3}, Qt::white},
        {"txtPassword", {-1, -1}, Qt::black},       {"txtPassword", {-3, 3}, Qt::white},
        {"lstMailingCodes", {0, 0}, Qt::black},     {"lstMailingCodes", {-30, -3}, Qt::white},
        {"chkSaveSettings", {-2, 1}, {0, 72, 227}}, {"optType0", {-2, 1}, {1, 62, 228}},
        {"optType1", {-2, 1}, {1, 62, 228}},
    };
    for (const ColourCase& c : cases) {
        const QImage image = control(c.name).grab().toImage();
        // Negative coordinates wrap to the far side. For txtUsername, 237 wide, x -3 gives (-3 +
        // 237) % 237 = 234. A non-negative value maps to itself, as 3 + 21 = 24, and 24 % 21 = 3.
        const QPoint place((c.place.x() + image.width()) % image.width(),
                           (c.place.y() + image.height()) % image.height());
        EXPECT_EQ(image.pixelColor(place), c.colour)
            << c.name << " at " << place.x() << "," << place.y();
    }
}

TEST_F(Form1Test, labelsAreWhiteTextWithoutBackground) {
    for (const char* name : {"Label", "Label1", "Label3"}) {
        // Rendering with only DrawChildren leaves out the window background, so the transparent
        // image keeps just what the label itself paints. A transparent top-left pixel then means
        // no background fill.
        QImage image(control(name).size(), QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        control(name).render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0) << name;
        // The text is where the picture is most opaque; smoothing keeps it just short of white.
        QColor text(Qt::transparent);
        // Keeps the most opaque pixel seen; its colour is taken as the text colour.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixelColor(x, y).alpha() > text.alpha())
                    text = image.pixelColor(x, y);
        EXPECT_GT(text.alpha(), 200) << name;
        EXPECT_GE(std::min({text.red(), text.green(), text.blue()}), 240) << name;
    }
}

TEST_F(Form1Test, shapesAreOutlinesWithoutFill) {
    for (const char* name : {"Shape", "Shape2"}) {
        QWidget& shape = control(name);
        QImage image(shape.size(), QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        shape.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        // A one-pixel outline: the four corners carry kPanelColor, while (1, 1) just inside and
        // the centre stay fully transparent.
        const QRect outline = image.rect();
        for (const QPoint corner :
             {outline.topLeft(), outline.topRight(), outline.bottomLeft(), outline.bottomRight()})
            EXPECT_EQ(image.pixelColor(corner), kPanelColor) << name;
        EXPECT_EQ(image.pixelColor(outline.center()).alpha(), 0) << name;
        EXPECT_EQ(image.pixelColor(1, 1).alpha(), 0) << name;
        // Shape's rectangle (168..405, 164..183) encloses chkSaveSettings (172..404, 165..182).
        // Mouse transparency lets clicks reach what lies under the shape.
        EXPECT_TRUE(shape.testAttribute(Qt::WA_TransparentForMouseEvents)) << name;
    }
}

TEST_F(Form1Test, passwordBoxMasksWithStars) {
    auto& password = control<QLineEdit>("txtPassword");
    // The space counts as a character, so seven characters show as seven stars, while text() keeps
    // the real value.
    password.setText("se cret");
    EXPECT_EQ(password.displayText(), "*******");
    EXPECT_EQ(password.text(), "se cret");
}

TEST_F(Form1Test, textBoxesTakeTextOfAnyLength) {
    // QLineEdit's default maximum length is 32767, so 100000 characters only survive if the boxes
    // lift that limit. Typing two more at the end checks that keyboard input is not capped either.
    const QString longText(100'000, 'x');
    for (QLineEdit* box : {&txtUsername(), &txtPassword()}) {
        box->setText(longText);
        EXPECT_EQ(box->text().size(), longText.size()) << box->objectName().toStdString();
        // Moves the cursor to the end without selecting, so the typed keys append instead of
        // replacing the text.
        box->end(false);
        QTest::keyClicks(box, "yz");
        EXPECT_EQ(box->text().size(), longText.size() + 2) << box->objectName().toStdString();
    }
}

// What the platform asks the focused box before it offers its input method, alone or with the
// other questions of an update.
bool offersInputMethod(QLineEdit& box) {
    bool offered = false;
    // Asks once for ImEnabled alone and once for every query, since either can decide whether an
    // input method is offered. The cursor position check confirms each event answered only what it
    // asked: only the full query carries ImCursorPosition.
    for (const Qt::InputMethodQueries asked : {Qt::ImEnabled, Qt::ImQueryAll}) {
        QInputMethodQueryEvent query(asked);
        QApplication::sendEvent(&box, &query);
        offered = offered || query.value(Qt::ImEnabled).toBool();
        EXPECT_EQ(query.value(Qt::ImCursorPosition).isValid(), asked == Qt::ImQueryAll);
    }
    return offered;
}

TEST_F(Form1Test, passwordBoxKeepsTheInputMethodOffWhileShownAndMasked) {
    QLineEdit& password = txtPassword();
    password.setFocus();
    QList<QLineEdit::EchoMode> shown;
    // Records the echo mode before each double click. The trace is Password, then Normal, then
    // Password, and the third double click leaves the box showing Normal. The input method must
    // stay off in both modes.
    for (int doubleClick = 0; doubleClick < 3; ++doubleClick) {
        shown << password.echoMode();
        EXPECT_FALSE(password.testAttribute(Qt::WA_InputMethodEnabled)) << doubleClick;
        EXPECT_FALSE(offersInputMethod(password)) << doubleClick;
        QTest::mouseDClick(&password, Qt::LeftButton);
    }
    EXPECT_EQ(shown, (QList{QLineEdit::Password, QLineEdit::Normal, QLineEdit::Password}));

    // Moving the focus away must mask the box again, though the loop left it in Normal.
    txtUsername().setFocus();
    EXPECT_EQ(password.echoMode(), QLineEdit::Password);
    EXPECT_FALSE(password.testAttribute(Qt::WA_InputMethodEnabled));
    EXPECT_TRUE(offersInputMethod(txtUsername())) << "names may need an input method";
}

TEST_F(Form1Test, optionButtonsFormOneGroupWithWhoReadSelectedAtStart) {
    showActive();
    showMailingsPanel();
    auto& whoRead = control<QRadioButton>("optType0");
    auto& whoClicked = control<QRadioButton>("optType1");
    // Who read starts checked; each click then moves the single check to the clicked button.
    EXPECT_TRUE(whoRead.isChecked());
    EXPECT_FALSE(whoClicked.isChecked());

    QTest::mouseClick(&whoClicked, Qt::LeftButton);
    EXPECT_FALSE(whoRead.isChecked());
    EXPECT_TRUE(whoClicked.isChecked());

    QTest::mouseClick(&whoRead, Qt::LeftButton);
    EXPECT_TRUE(whoRead.isChecked());
    EXPECT_FALSE(whoClicked.isChecked());
}

TEST_F(Form1Test, mailingListKeepsRowsInTheOrderAddedAndSelectsOneAtATime) {
    showActive();
    auto& list = control<QListView>("lstMailingCodes");
    EXPECT_EQ(rowCount(), 0);
    EXPECT_FALSE(list.currentIndex().isValid());

    // The names include an empty one and "10" before "9", so any sorting or dropping of rows would
    // change the list. The reply puts each name after a bar on its own line, and the rows must
    // show exactly those texts.
    const QStringList names = {"Zebra", "apple", "", "Mango", "10", "9"};
    QByteArray reply = "00\r\n6";
    for (const QString& name : names)
        reply += "\r\nC|" + name.toUtf8();
    signIn(reply);
    EXPECT_EQ(rowTexts(), names);

    const auto rowCentre = [&](int row) {
        return list.visualRect(rowIndex(row)).center();
    };
    // A plain click, a Ctrl-click and a Shift-click. Only one row may end up selected, the last
    // one clicked, so the list allows a single choice.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, rowCentre(0));
    QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::ControlModifier, rowCentre(3));
    QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::ShiftModifier, rowCentre(5));
    ASSERT_EQ(list.selectionModel()->selectedIndexes().size(), 1);
    EXPECT_EQ(list.currentIndex().row(), 5);
}

// True when some pixel of the row, right of its text, is not the plain list white: a focus frame
// or a selection.
bool rowLooksMarked(const QAbstractItemView& list, int row) {
    // Scans only the rightmost 100 pixels of the row, away from its text, so any non-white pixel
    // there means a frame or a highlight.
    const QImage image = list.viewport()->grab().toImage();
    const QRect rect = list.visualRect(list.model()->index(row, 0));
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.right() - 100; x <= rect.right(); ++x)
            if (image.pixelColor(x, y) != Qt::white)
                return true;
    return false;
}

TEST_F(Form1Test, noMailingLooksChosenUntilOneIsSelected) {
    // Signs in with three rows; nothing may look chosen after sign-in or after entering the list
    // by keyboard.
    signIn("00\r\n3\r\nA1|First\r\nB2|Second\r\nC3|Third\r\n");
    auto& list = control<QAbstractItemView>("lstMailingCodes");
    const auto nothingLooksChosen = [&](const char* when) {
        EXPECT_FALSE(list.currentIndex().isValid()) << when;
        EXPECT_FALSE(list.selectionModel()->hasSelection()) << when;
        for (int row = 0; row < 3; ++row)
            EXPECT_FALSE(rowLooksMarked(list, row)) << when << ", row " << row;
        // Download only becomes usable, tagged ON, once a row is chosen.
        EXPECT_NE(cmdDownload().tag(), "ON") << when;
    };
    ASSERT_TRUE(list.hasFocus());
    nothingLooksChosen("after sign-in");

    // cmdDownload is last in the mailings Tab order, so Tab wraps round to the list.
    cmdDownload().setFocus();
    QTest::keyClick(&cmdDownload(), Qt::Key_Tab);
    ASSERT_TRUE(list.hasFocus());
    nothingLooksChosen("after Tab into the list");

    // The keyboard still chooses: the first arrow press selects the first row.
    QTest::keyClick(&list, Qt::Key_Down);
    EXPECT_EQ(list.currentIndex().row(), 0);
    EXPECT_TRUE(list.selectionModel()->isRowSelected(0));
    EXPECT_TRUE(rowLooksMarked(list, 0));
    EXPECT_FALSE(rowLooksMarked(list, 1));
    EXPECT_EQ(cmdDownload().tag(), "ON");
}

// EnableButton ------------------------------------------------------------------------------------

struct EnableCase {
    int enabled;
    const char* button;
    bool usable;
};

void PrintTo(const EnableCase& c, std::ostream* out) {
    *out << c.button << " with " << c.enabled;
}

class EnableButtonTest : public Form1Test, public ::testing::WithParamInterface<EnableCase> {};

TEST_P(EnableButtonTest, setsTagColourPointerAndFlagsFromAnyPriorState) {
    const EnableCase& c = GetParam();
    auto& button = control<PictureButton>(c.button);

    // Puts the button into the unusable (0) and then the usable (-1) state first, so each
    // expectation is checked starting from both.
    for (const int prior : {0, -1}) {
        window->EnableButton(button, prior);
        // Twice: a repeated call must leave the same result as one.
        for (int call = 0; call < 2; ++call) {
            window->EnableButton(button, c.enabled);
            EXPECT_EQ(button.tag(), c.usable ? "ON" : "OFF");
            // Usable means state colour 0xFF8474, pointer code 99 with the bitmap hand whose hot
            // spot is (4, 0), a raised face and a coloured picture. Unusable means white, code 0
            // and the arrow pointer.
            EXPECT_EQ(button.stateColor(), c.usable ? 0xFF8474u : 0xFFFFFFu);
            EXPECT_EQ(button.pointerCode(), c.usable ? 99 : 0);
            EXPECT_EQ(button.raised(), c.usable);
            EXPECT_EQ(button.pictureInColor(), c.usable);
            if (c.usable) {
                EXPECT_EQ(button.cursor().shape(), Qt::BitmapCursor);
                EXPECT_EQ(button.cursor().hotSpot(), QPoint(4, 0));
            } else {
                EXPECT_EQ(button.cursor().shape(), Qt::ArrowCursor);
            }
            // Unusable only changes the look and the tag: the button stays enabled and a Tab stop.
            EXPECT_TRUE(button.isEnabled());
            EXPECT_TRUE(button.focusPolicy() & Qt::TabFocus);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Values, EnableButtonTest,
    ::testing::Values(EnableCase{-1, "cmdLogin", true}, EnableCase{1, "cmdLogin", true},
                      EnableCase{0, "cmdLogin", false}, EnableCase{-1, "cmdDownload", true},
                      EnableCase{1, "cmdDownload", true}, EnableCase{0, "cmdDownload", false}),
    [](const auto& info) {
        // Test names may hold only letters, digits and underscores, so -1 becomes
        // "cmdLogin_minus1" and 1 becomes "cmdLogin_1".
        return std::string(info.param.button) + (info.param.enabled < 0 ? "_minus" : "_") +
               std::to_string(std::abs(info.param.enabled));
    });

TEST_F(Form1Test, actionButtonsStartWithoutTagInTheDesignLook) {
    for (const char* name : {"cmdLogin", "cmdDownload"}) {
        auto& button = control<PictureButton>(name);
        // The tag starts empty, neither ON nor OFF, yet the button already has the white unusable
        // face and the default pointer.
        EXPECT_EQ(button.tag(), "") << name;
        EXPECT_EQ(button.stateColor(), 0xFFFFFFu) << name;
        EXPECT_EQ(button.pointerCode(), 0) << name;
    }
}

TEST_F(Form1Test, screenReadersHearWhetherAnActionButtonIsUsable) {
    const auto description = [](PictureButton& button) {
        return QAccessible::queryAccessibleInterface(&button)->text(QAccessible::Description);
    };
    // The empty starting tag already yields a non-empty description, the same text for both
    // buttons.
    const QString unusable = description(cmdLogin());
    EXPECT_FALSE(unusable.isEmpty()) << "no tag at start";
    EXPECT_EQ(description(cmdDownload()), unusable);

    // Filling both fields makes cmdLogin usable; clearing the password makes it unusable again.
    typeCredentials("demo", "veltrano");
    ASSERT_EQ(cmdLogin().tag(), "ON");
    EXPECT_NE(description(cmdLogin()), unusable);

    txtPassword().clear();
    EXPECT_EQ(description(cmdLogin()), unusable);
}

// The usable check of the click handlers
// ------------------------------------------------------------

enum class Press { Mouse, Space };

struct ClickCase {
    const char* button;
    QString tag;
    Press press;
    bool acts;
};

void PrintTo(const ClickCase& c, std::ostream* out) {
    *out << c.button << " tagged \"" << c.tag.toStdString() << "\"";
}

class ClickCheckTest : public Form1Test, public ::testing::WithParamInterface<ClickCase> {};

TEST_P(ClickCheckTest, onlyTheExactTagOnLetsTheClickGoOn) {
    const ClickCase& c = GetParam();
    const bool download = QString(c.button) == "cmdDownload";
    const QByteArray refusal = "5\r\nrefused\r\n";
    // Every acting click gets a refusal, so it ends in exactly one prompt and no further
    // navigation.
    server.answer(kRecipientsPath, refusal);
    if (download) {
        signIn("00\r\n1\r\nA1|First\r\n");
        // Clicking a row makes Download usable, just as typing credentials does for Login. The
        // setTag below then overrides that tag.
        clickRow(0);
    } else {
        typeCredentials("demo", "veltrano");
    }
    // Set after the setup, because signIn answers kListMailingsPath with its own reply. A later
    // Login click must receive the refusal instead.
    server.answer(kListMailingsPath, refusal);
    // Only requests made after this count belong to the click under test.
    const qsizetype requestsBefore = server.requests().size();

    auto& button = control<PictureButton>(c.button);
    button.setTag(c.tag);
    if (c.press == Press::Mouse) {
        QTest::mouseClick(&button, Qt::LeftButton);
    } else {
        button.setFocus();
        QTest::keyClick(&button, Qt::Key_Space);
    }

    // An acting click sends its own request, whose refusal is then shown.
    const QList<TestServer::Request> sent = server.requests().mid(requestsBefore);
    ASSERT_EQ(sent.size(), c.acts ? 1 : 0);
    if (c.acts) {
        EXPECT_EQ(sent.front().path, download ? kRecipientsPath : kListMailingsPath);
    }
    EXPECT_EQ(prompts.messages().size(), c.acts ? 1u : 0u);
    // The handler reads the tag but never writes it, even when it acts and is refused.
    EXPECT_EQ(button.tag(), c.tag) << "a click never changes the tag";
}

std::vector<ClickCase> clickCases() {
    std::vector<ClickCase> cases;
    for (const char* button : {"cmdLogin", "cmdDownload"})
        for (const Press press : {Press::Mouse, Press::Space})
            for (const QString tag : {"", "OFF", "on", "ON ", " ON", "ON"})
                cases.push_back({button, tag, press, tag == "ON"});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Tags, ClickCheckTest, ::testing::ValuesIn(clickCases()),
                         [](const auto& info) {
                             std::string name = info.param.button;
                             name += info.param.press == Press::Mouse ? "_mouse_" : "_space_";
                             // Spaces become underscores, so "ON " and " ON" give "ON_" and "_ON".
                             // The empty tag leaves nothing, and the appended index keeps every
                             // name unique.
                             for (const QChar ch : info.param.tag)
                                 name += ch == ' ' ? std::string("_") : QString(ch).toStdString();
                             return name + "_" + std::to_string(info.index);
                         });

// Passwords travel in request bodies: only a loopback test service may be reached without TLS.
TEST(ServiceBase, isHttpsOrLoopbackAndEndsWithApi) {
    // kServiceBase must parse as a URL before its scheme, host and path can be checked.
    const QUrl base(QString::fromLatin1(kServiceBase));
    ASSERT_TRUE(base.isValid()) << kServiceBase;
    EXPECT_TRUE(base.scheme() == "https" || (base.scheme() == "http" && base.host() == "127.0.0.1"))
        << kServiceBase;
    EXPECT_TRUE(base.path().endsWith("/api/")) << kServiceBase;
}

} // namespace
