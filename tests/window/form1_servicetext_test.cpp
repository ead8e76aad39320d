// Texts the service sends, as the window shows them: never as markup, and cut for display while
// the mailing table keeps them whole.
#include "client/displaytext.h"
#include "tests/window/form1fixture.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QLabel>
#include <QMessageBox>

namespace {

using Message = RecordingUserPrompts::Message;
using Icon = UserPrompts::Icon;

// U+2026, the single-character ellipsis that the tests expect at the end of each cut text.
const QString kEllipsis(QChar(0x2026));
// A 10 MiB name is far beyond any display limit. It checks that the row is cut and that the full
// name survives for the download.
const QByteArray kTenMegabyteName(10 * 1024 * 1024, 'n');

// Tags, a link, an image source and entities. Each must appear literally, never rendered.
const QByteArray kMarkupTexts[] = {
    R"(<b>Notice</b> <a href="https://example.com/">Click here</a>)",
    R"(<img src="/dev/zero">)",
    "<h1>Heading</h1><p>&lt;&amp;</p>",
};

using Form1ServiceTextTest = Form1Fixture;

// The real message box, opened by the window over a failed sign-in.
class Form1ServiceTextDialogTest : public Form1ServiceTextTest,
                                   public ::testing::WithParamInterface<QByteArray> {
protected:
    // The window is built with DialogPrompts instead of the recording prompts, so a real
    // QMessageBox opens. setWindow hands the dialogs the new window.
    void openWithRealDialogs() {
        window = std::make_unique<Form1>(dialogs, server.url("api/").toUtf8());
        dialogs.setWindow(window.get());
        window->show();
    }

    DialogPrompts dialogs;
};

TEST_P(Form1ServiceTextDialogTest, messageBoxShowsMarkupAsText) {
    openWithRealDialogs();
    server.answer(kListMailingsPath, "1\r\n" + GetParam() + "\r\n");
    typeCredentials("demo", "veltrano");

    // Messages reach the box with a leading newline, as the recorded messages in the tests below
    // also expect.
    const QString expected = "\n" + QString::fromUtf8(GetParam());
    bool opened = false;
    QTimer poll;
    // The message box is modal and blocks inside click(). A 10 ms poll therefore checks the box
    // from within that modal loop.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        // The poll stops first, so a later tick cannot inspect or click the same box again.
        poll.stop();
        opened = true;
        auto* label = box->findChild<QLabel*>("qt_msgbox_label");
        EXPECT_EQ(box->text(), expected);
        EXPECT_EQ(box->textFormat(), Qt::PlainText);
        ASSERT_NE(label, nullptr);
        // What a screen reader reads is what the label shows: markup would be read as its text.
        EXPECT_EQ(QAccessible::queryAccessibleInterface(label)->text(QAccessible::Name), expected);
        // Pressing OK closes the box and ends its modal loop, which lets click(cmdLogin()) return.
        box->button(QMessageBox::Ok)->click();
    });
    poll.start(10);
    click(cmdLogin());
    // If opened is false, the box never appeared and none of the checks above ran.
    EXPECT_TRUE(opened);
}

// Cases are named by index, because the markup holds characters that are not allowed in test
// names.
INSTANTIATE_TEST_SUITE_P(Markup, Form1ServiceTextDialogTest, ::testing::ValuesIn(kMarkupTexts),
                         [](const auto& info) { return std::to_string(info.index); });

TEST_F(Form1ServiceTextTest, markupReachesMessagesAndRowsAsText) {
    for (const QByteArray& markup : kMarkupTexts) {
        // This reply has no trailing CRLF after the message, yet each message is still expected
        // whole.
        server.answer(kListMailingsPath, "1\r\n" + markup);
        typeCredentials("demo", "veltrano");
        click(cmdLogin());
    }
    std::vector<Message> expected;
    for (const QByteArray& markup : kMarkupTexts)
        expected.push_back({"\n" + QString::fromUtf8(markup), Icon::Warning});
    EXPECT_EQ(prompts.messages(), expected);

    // A success code and a count of 3, then one "C|markup" row per text. Rows show the name part
    // after the bar.
    QByteArray reply = "00\r\n3";
    for (const QByteArray& markup : kMarkupTexts)
        reply += "\r\nC|" + markup;
    signIn(reply);
    QStringList rows;
    for (const QByteArray& markup : kMarkupTexts)
        rows << QString::fromUtf8(markup);
    EXPECT_EQ(rowTexts(), rows);
}

TEST_F(Form1ServiceTextTest, longNameIsCutInItsRowAndKeptWholeForTheDownload) {
    // justFits is exactly kShownNameLength long. FITS stays whole, while OVER, one character
    // longer, becomes justFits followed by the ellipsis.
    const QByteArray justFits(kShownNameLength, 'f');
    signIn("00\r\n3\r\nLONG|" + kTenMegabyteName + "\r\nFITS|" + justFits + "\r\nOVER|" + justFits +
           "o\r\n");

    EXPECT_EQ(rowTexts(), QStringList({QString(kShownNameLength, 'n') + kEllipsis,
                                       QString::fromLatin1(justFits),
                                       QString::fromLatin1(justFits) + kEllipsis}));
    // The row that shows a cut name still holds the full 10 MiB name in the mailing table.
    EXPECT_EQ(window->mailings().name(1), kTenMegabyteName);
    // The window still paints with the huge name in a row.
    EXPECT_FALSE(window->grab().isNull());

    server.answer(kRecipientsPath, "00\r\n0\r\n");
    clickRow(0);
    click(cmdDownload());
    ASSERT_EQ(requestsTo(kRecipientsPath).size(), 1);
    // The download sends the row's code, LONG, and never its name.
    EXPECT_TRUE(requestsTo(kRecipientsPath).front().body.contains("&m=LONG&"));
}

TEST_F(Form1ServiceTextTest, longMessageIsCutForDisplay) {
    struct Case {
        QByteArray message;
        QString shown; // after the LF that line 2 keeps
    };
    // The shown part holds at most kShownMessageLength - 1 characters. A message of
    // kShownMessageLength - 1 stays whole. One of kShownMessageLength or more is cut to
    // kShownMessageLength - 1 characters plus the ellipsis.
    const Case cases[] = {
        {QByteArray(10 * 1024 * 1024, 'm'), QString(kShownMessageLength - 1, 'm') + kEllipsis},
        {QByteArray(kShownMessageLength - 1, 'f'), QString(kShownMessageLength - 1, 'f')},
        {QByteArray(kShownMessageLength, 'o'), QString(kShownMessageLength - 1, 'o') + kEllipsis},
    };
    std::vector<Message> expected;
    for (const Case& c : cases) {
        server.answer(kListMailingsPath, "2\r\n" + c.message + "\r\n");
        typeCredentials("demo", "veltrano");
        click(cmdLogin());
        expected.push_back({"\n" + c.shown, Icon::Warning});
    }
    EXPECT_EQ(prompts.messages(), expected);
}

} // namespace
