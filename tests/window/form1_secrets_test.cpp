// A remembered password is kept by the credential store alone: no file of the user's, no message
// and no log line holds it in the clear.
#include "tests/support/filesholding.h"
#include "tests/window/form1fixture.h"

#include <QFile>
#include <QTemporaryFile>
#include <QUrl>

#include <cstdio>
#include <unistd.h>

namespace {

// Distinct enough that no other text holds it by chance; with characters that form encoding and
// the registry's environment expansion treat specially.
const QString kPassword = QStringLiteral("Pw&=+%PATH%\u00E7-7f3a9");

// The password in every encoding a careless store or log might use.
QList<QByteArray> passwordForms() {
    return {kPassword.toUtf8(), kPassword.toLatin1(),
            QByteArray(reinterpret_cast<const char*>(kPassword.utf16()), kPassword.size() * 2),
            QUrl::toPercentEncoding(kPassword), kPassword.toUtf8().toBase64()};
}

bool holdsPassword(const QByteArray& bytes) {
    for (const QByteArray& form : passwordForms()) {
        if (bytes.contains(form))
            return true;
    }
    return false;
}

// The files under `folder` that hold the password, hidden ones included.
QStringList filesHoldingPassword(const QString& folder) {
    return filesHolding(folder, holdsPassword);
}

// Everything the process logs through Qt and writes to its standard error while this lives.
class CapturedOutput {
public:
    CapturedOutput() {
        m_sink = &m_logged;
        m_previousHandler = qInstallMessageHandler(&record);
        std::fflush(stderr);
        m_savedStderr = dup(STDERR_FILENO);
        if (!m_stderrFile.open() || m_savedStderr < 0 ||
            dup2(m_stderrFile.handle(), STDERR_FILENO) < 0)
            throw std::runtime_error("cannot capture the standard error");
    }
    ~CapturedOutput() {
        std::fflush(stderr);
        dup2(m_savedStderr, STDERR_FILENO);
        close(m_savedStderr);
        qInstallMessageHandler(m_previousHandler);
        m_sink = nullptr;
    }
    CapturedOutput(const CapturedOutput&) = delete;
    CapturedOutput& operator=(const CapturedOutput&) = delete;

    QByteArray text() {
        std::fflush(stderr);
        m_stderrFile.seek(0);
        return m_logged + m_stderrFile.readAll();
    }

private:
    static void record(QtMsgType, const QMessageLogContext&, const QString& message) {
        if (m_sink)
            *m_sink += message.toUtf8() + '\n';
    }

    static inline QByteArray* m_sink = nullptr;
    QByteArray m_logged;
    QtMessageHandler m_previousHandler = nullptr;
    QTemporaryFile m_stderrFile;
    int m_savedStderr = -1;
};

using Form1SecretsTest = Form1Fixture;

TEST_F(Form1SecretsTest, aRememberedPasswordIsNowhereInTheClear) {
    CapturedOutput output;
    server.answerInTurn(kListMailingsPath,
                        {"7\r\nWrong user name or password\r\n", "00\r\n1\r\nA|First\r\n"});
    typeCredentials("demo", kPassword);
    chkSaveSettings().setChecked(true);
    click(cmdLogin()); // refused, and remembered all the same
    click(cmdLogin());
    ASSERT_TRUE(showsMailingsPanel());

    restart();
    ASSERT_EQ(txtPassword().text(), kPassword) << "the password was not remembered";
    window.reset();

    const QString store =
        qEnvironmentVariable("XDG_CONFIG_HOME") + "/veltrano-helper/registry.sqlite3";
    QFile storeFile(store);
    ASSERT_TRUE(storeFile.open(QIODevice::ReadOnly))
        << "no registry store at " << store.toStdString();
    ASSERT_TRUE(storeFile.readAll().contains("demo")) << "the user name is remembered in the store";
    EXPECT_EQ(filesHoldingPassword(QDir::homePath()), QStringList());
    // The keyring of the private Secret Service that the test run starts keeps it encrypted.
    if (const QString keyring = qEnvironmentVariable("KEYRING_HOME"); !keyring.isEmpty()) {
        EXPECT_EQ(filesHoldingPassword(keyring), QStringList());
    }

    for (const RecordingUserPrompts::Message& message : prompts.messages())
        EXPECT_FALSE(holdsPassword(message.text.toUtf8())) << message.text.toStdString();
    EXPECT_FALSE(holdsPassword(output.text())) << output.text().toStdString();
}

} // namespace
