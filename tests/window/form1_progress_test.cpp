// The window while a request waits long: the progress bar along its bottom edge, and Escape.
#include "tests/window/form1fixture.h"
#include "window/requestprogress.h"

#include <QFile>
#include <QMap>
#include <QTemporaryDir>

#include <chrono>

namespace {

using namespace std::chrono_literals;

// A reply listing one mailing, for signing in.
const QByteArray kMailingList = "00\r\n1\r\nA1|First\r\n";

// A recipients reply of exactly 40,000 bytes.
QByteArray recipientsReply() {
    // Header of 10 bytes, then rows of 23 padded characters plus a line break, 25 bytes each: 10 +
    // 1600 × 25 = 40,010, cut to 39,998 and closed with "\r\n", giving exactly 40,000.
    QByteArray reply = "00\r\n1600\r\n";
    for (int row = 0; reply.size() < 40'000; ++row)
        reply += QByteArray::number(row).rightJustified(23, 'r') + "\r\n";
    reply.truncate(40'000 - 2);
    return reply + "\r\n";
}

// Every time the bar is shown or hidden, in order, with the text it shows then.
class BarLog : public QObject {
public:
    // Watches the bar through an event filter and holds it by reference, so the log must not
    // outlive the bar.
    explicit BarLog(QWidget& bar)
        : m_bar(bar) {
        bar.installEventFilter(this);
    }
    QStringList entries;

protected:
    // Returns false so every event still reaches the bar; only Show and Hide are noted, with the
    // text shown at that moment.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Show || event->type() == QEvent::Hide)
            entries << (event->type() == QEvent::Show ? "shown: " : "hidden: ") +
                           static_cast<RequestProgress&>(m_bar).text();
        return false;
    }

private:
    QWidget& m_bar;
};

// What a wait showed, noted once the bar appeared.
struct WhileShown {
    // Every flag starts false, so a wait whose callback never ran fails each check.
    bool hiddenWhenTheWaitBegan = false;
    bool shown = false;
    bool insideTheWindow = false;
    QStringList covered;
    bool controlsStayed = false;
};

class Form1ProgressTest : public Form1Fixture {
protected:
    RequestProgress& bar() const { return control<RequestProgress>("requestProgress"); }

    // Polls for up to 20,000 ms until the bar is visible with exactly this text; false if it never
    // is.
    bool waitForBar(const QString& text) const {
        return QTest::qWaitFor([&] { return bar().isVisible() && bar().text() == text; }, 20'000);
    }

    // The panels and the controls on them, each where it lies in the window.
    QList<QWidget*> controls() const {
        // The window's direct children except the bar, which are the panels, plus each panel's
        // direct children.
        QList<QWidget*> found;
        for (QWidget* panel : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (panel != &bar())
                found << panel << panel->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        return found;
    }

    QRect placeInWindow(const QWidget& control) const {
        // Maps the top-left into window coordinates, so controls on different panels compare with
        // the bar's geometry.
        return QRect(control.mapTo(window.get(), QPoint(0, 0)), control.size());
    }

    QMap<QString, QRect> controlPlaces() const {
        QMap<QString, QRect> places;
        for (QWidget* control : controls())
            places[control->objectName()] = placeInWindow(*control);
        return places;
    }

    // The visible controls that the bar covers; the panels themselves are its ground.
    QStringList controlsUnderTheBar() const {
        QStringList covered;
        // Panels are skipped because the bar lies on them; hidden controls are skipped too.
        for (QWidget* control : controls())
            if (control->parentWidget() != window.get() && control->isVisible() &&
                placeInWindow(*control).intersects(bar().geometry()))
                covered << control->objectName();
        return covered;
    }

    static void pressEscape() {
        // Escape goes to the focused widget, or to the active window when nothing has focus.
        QWidget* target = QApplication::focusWidget();
        QTest::keyClick(target ? target : QApplication::activeWindow(), Qt::Key_Escape);
    }

    // While the next request waits: notes the bar, waits for it to show `text`, presses Escape.
    void escapeOnceTheBarShows(const QString& text, WhileShown& seen) {
        // placesBefore is taken now, before the click starts the request; the callback runs while
        // that request waits, and `seen` must outlive it.
        whileRequestWaits([this, text, &seen, placesBefore = controlPlaces()] {
            // Looked at before any waiting: the bar must not show the moment the request begins.
            seen.hiddenWhenTheWaitBegan = !bar().isVisible();
            seen.shown = waitForBar(text);
            seen.insideTheWindow = window->rect().contains(bar().geometry());
            seen.covered = controlsUnderTheBar();
            seen.controlsStayed = controlPlaces() == placesBefore;
            // Escape comes only after everything is noted, so the bar is seen in place before the
            // cancel.
            pressEscape();
        });
    }

    // A cancel leaves no message, no pending request, no bar and no override cursor.
    void expectQuietEndWithTheBarGone() const {
        EXPECT_TRUE(prompts.messages().empty());
        EXPECT_FALSE(requestPending());
        EXPECT_FALSE(bar().isVisible());
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
};

void expectShownInPlace(const WhileShown& seen) {
    EXPECT_TRUE(seen.hiddenWhenTheWaitBegan) << "a request shows the bar only after a moment";
    EXPECT_TRUE(seen.shown);
    EXPECT_TRUE(seen.insideTheWindow);
    EXPECT_TRUE(seen.covered.isEmpty()) << seen.covered.join(", ").toStdString();
    EXPECT_TRUE(seen.controlsStayed);
}

TEST_F(Form1ProgressTest, escapeDuringTheSignInEndsItQuietlyOnTheSignInPanelAsTyped) {
    // The service never answers the sign-in, so the wait lasts long enough for the bar to show.
    server.stayQuiet(kListMailingsPath);
    typeCredentials("demo", "veltrano");
    // Escape then reaches the password box through pressEscape.
    txtPassword().setFocus();
    WhileShown seen;
    escapeOnceTheBarShows("Waiting for the service \u2014 Esc cancels", seen);

    click(cmdLogin());
    expectShownInPlace(seen);
    expectQuietEndWithTheBarGone();
    // Only the sign-in request was sent; the mailing list was not asked for after the cancel.
    EXPECT_EQ(server.requests().size(), 1) << "the list is not loaded after a cancelled check";
    EXPECT_TRUE(control("picLogin").isVisible());
    EXPECT_FALSE(control("picMailings").isVisible());
    EXPECT_EQ(txtUsername().text(), "demo");
    EXPECT_EQ(txtPassword().text(), "veltrano");
    EXPECT_EQ(cmdLogin().tag(), "ON");

    // A second, answered sign-in shows that the cancel does not carry over.
    server.answer(kListMailingsPath, kMailingList);
    click(cmdLogin());
    EXPECT_TRUE(showsMailingsPanel()) << "the next sign-in is not taken as cancelled";
}

TEST_F(Form1ProgressTest, escapeDuringTheDownloadAsksNothingAndWritesNothing) {
    signIn(kMailingList);
    clickRow(0);
    const QByteArray reply = recipientsReply();
    // Half of the 40,000 bytes arrive, the full length is announced and the reply never finishes,
    // so the bar stays at 20.0 kB of 40.0 kB.
    server.trickle(kRecipientsPath,
                   {.body = reply.left(20'000), .announcedLength = reply.size(), .finish = false});
    QTemporaryDir folder;
    const QString target = folder.filePath("recipients.txt");
    // Made ready, yet never used: the cancel comes before any save prompt.
    prompts.answerSaveWith(target);
    WhileShown seen;
    escapeOnceTheBarShows("Receiving 20.0 kB of 40.0 kB (50 %) \u2014 Esc cancels", seen);

    click(cmdDownload());
    expectShownInPlace(seen);
    expectQuietEndWithTheBarGone();
    EXPECT_EQ(prompts.saveRequests(), 0u);
    EXPECT_FALSE(QFile::exists(target));
    EXPECT_TRUE(showsMailingsPanel());
    EXPECT_EQ(lstMailingCodes().selectionModel()->selectedRows(), QModelIndexList{rowIndex(0)});
    EXPECT_EQ(cmdDownload().tag(), "ON");
}

// Escape with nothing pending changes nothing and does not close the window.
TEST_F(Form1ProgressTest, escapeWithNoRequestWaitingLeavesTheWindowAsItIs) {
    signIn(kMailingList);
    clickRow(0);
    pressEscape();
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(showsMailingsPanel());
    EXPECT_EQ(cmdDownload().tag(), "ON");
    EXPECT_TRUE(prompts.messages().empty());
}

// A download whose reply arrives in pieces over more than the moment: the bar shows during it,
// with the last count it was told, and goes when the request ends.
struct SlowDownload {
    const char* name;
    bool announceLength;
    const char* lastText;
};

void PrintTo(const SlowDownload& download, std::ostream* out) {
    *out << download.name;
}

class Form1SlowDownloadTest : public Form1ProgressTest,
                              public ::testing::WithParamInterface<SlowDownload> {};

TEST_P(Form1SlowDownloadTest, showsTheBarDuringTheWaitAndHidesItAfterwards) {
    signIn(kMailingList);
    clickRow(0);
    // Three pieces with pauses of 800 ms between them, longer than the moment before the bar
    // appears.
    server.trickle(kRecipientsPath, {.body = recipientsReply(),
                                     .pieces = 3,
                                     .pause = 800ms,
                                     .announceLength = GetParam().announceLength});
    QTemporaryDir folder;
    const QString target = folder.filePath("recipients.txt");
    prompts.answerSaveWith(target);
    // Made before the click, so the first Show is logged.
    const BarLog log(bar());

    click(cmdDownload());
    // Exactly one Show and one Hide: the bar stays up between pieces.
    EXPECT_EQ(log.entries.size(), 2) << log.entries.join(" | ").toStdString();
    EXPECT_TRUE(log.entries.value(0).startsWith("shown: "));
    EXPECT_EQ(log.entries.value(1), QString("hidden: ") + GetParam().lastText);
    EXPECT_FALSE(bar().isVisible());
    EXPECT_EQ(prompts.saveRequests(), 1u);
    EXPECT_TRUE(QFile::exists(target));
}

// With the length announced the last text gives the total and 100 %; without it only the received
// amount shows.
INSTANTIATE_TEST_SUITE_P(
    Length, Form1SlowDownloadTest,
    ::testing::Values(SlowDownload{"announced", true,
                                   "Receiving 40.0 kB of 40.0 kB (100 %) \u2014 Esc cancels"},
                      SlowDownload{"chunked", false, "Receiving 40.0 kB \u2014 Esc cancels"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
