// The mailing list as loaded at sign-in: the mailing table and the rows of the list.
#include "tests/service/mailingreplycases.h"
#include "tests/service/mailingtableslots.h"
#include "tests/window/form1fixture.h"

#include <functional>
#include <utility>

namespace {

QStringList decoded(const QList<QByteArray>& names) {
    QStringList texts;
    for (const QByteArray& name : names)
        texts << QString::fromUtf8(name);
    return texts;
}

class Form1MailingsTest : public Form1Fixture,
                          public ::testing::WithParamInterface<MailingReplyCase> {};

TEST_P(Form1MailingsTest, fillsTheTableAndListsTheNamesInOrder) {
    const MailingReplyCase& c = GetParam();
    signIn(c.reply);

    EXPECT_EQ(codesOf(window->mailings()), c.codes);
    EXPECT_EQ(namesOf(window->mailings()), c.names);
    // Row r shows the name of slot r + 1.
    EXPECT_EQ(rowTexts(), decoded(c.names.mid(1)));
    EXPECT_TRUE(prompts.messages().empty());
}

INSTANTIATE_TEST_SUITE_P(Replies, Form1MailingsTest, ::testing::ValuesIn(kMailingReplyCases),
                         [](const auto& info) { return std::string(info.param.name); });

using Form1MailingSearchTest = Form1Fixture;

TEST_F(Form1MailingSearchTest, typingJumpsToTheNextNameThatStartsWithIt) {
    signIn("00\r\n5\r\na|Spring\r\nb|\r\nc|summer\r\nd|\xC3\x89t\xC3\xA9\r\ne|Autumn\r\n");
    QListView& list = lstMailingCodes();
    clickRow(1);
    const struct {
        Qt::Key key;
        int row; // the current row after the key
    } steps[] = {
        {Qt::Key_S, 2}, // the next name from the current row, whatever its case
        {Qt::Key_A, 4}, // not "sa": the search starts anew after a pause
        {Qt::Key_S, 0}, // wraps around past the end
        {Qt::Key_S, 2},
    };
    for (const auto& step : steps) {
        // Longer than the pause after which typing starts a new search.
        QTest::qWait(QApplication::keyboardInputInterval() + 50);
        QTest::keyClick(&list, step.key);
        EXPECT_EQ(list.currentIndex().row(), step.row)
            << QKeySequence(step.key).toString().toStdString();
    }
    QTest::qWait(QApplication::keyboardInputInterval() + 50);
    // What typing "ét" does; the test keyboard knows ASCII only.
    list.keyboardSearch(QString::fromUtf8("\xC3\xA9t"));
    EXPECT_EQ(list.currentIndex().row(), 3) << "a name in UTF-8, found without regard to case";
}

using Form1MailingSelectionTest = Form1Fixture;

// As in the old list, a chosen mailing stays chosen until another row is.
TEST_F(Form1MailingSelectionTest, aClickBesideTheRowsKeepsTheChosenMailing) {
    signIn("00\r\n2\r\nA1|First\r\nB2|Second\r\n");
    QListView& list = lstMailingCodes();
    const std::pair<const char*, std::function<void()>> gestures[] = {
        {"a click into the blank space below the rows",
         [&] {
             QTest::mouseClick(list.viewport(), Qt::LeftButton, {},
                               QPoint(5, list.viewport()->height() - 3));
         }},
        {"a Ctrl+click on the chosen row",
         [&] {
             QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::ControlModifier,
                               list.visualRect(rowIndex(1)).center());
         }},
        {"Ctrl+Space",
         [&] {
             list.setFocus();
             QTest::keyClick(&list, Qt::Key_Space, Qt::ControlModifier);
         }},
    };
    for (const auto& [what, gesture] : gestures) {
        SCOPED_TRACE(what);
        clickRow(1);
        gesture();
        EXPECT_EQ(list.selectionModel()->selectedRows(), QModelIndexList{rowIndex(1)});
        EXPECT_EQ(cmdDownload().tag(), "ON");
    }
}

using Form1LargeMailingListTest = Form1Fixture;

TEST_F(Form1LargeMailingListTest, listsAHundredThousandMailings) {
    constexpr int count = 100'000;
    QByteArray reply = "00\r\n" + QByteArray::number(count);
    for (int k = 1; k <= count; ++k)
        reply += "\r\nC" + QByteArray::number(k) + "|Mailing " + QByteArray::number(k);
    signIn(reply);

    const VeltranoService::MailingTable& table = window->mailings();
    ASSERT_EQ(table.slotCount(), count + 1);
    ASSERT_EQ(rowCount(), count);
    for (int row = 0; row < count; ++row) {
        const QByteArray number = QByteArray::number(row + 1);
        ASSERT_EQ(table.code(row + 1), "\nC" + number);
        ASSERT_EQ(rowText(row), "Mailing " + number);
    }

    // The last row still leads to its own mailing.
    server.answer(kRecipientsPath, "00\r\n0\r\n");
    clickRow(count - 1);
    click(cmdDownload());
    ASSERT_EQ(requestsTo(kRecipientsPath).size(), 1);
    EXPECT_TRUE(requestsTo(kRecipientsPath).front().body.contains("&m=C100000&"));
}

} // namespace
