#pragma once

// The window as the program opens it, talking to a real HTTP server on 127.0.0.1, with prompts
// that record what the user would have been shown.

#include "tests/client/replycases.h"
#include "tests/support/forgottencredentials.h"
#include "tests/support/recordinguserprompts.h"
#include "tests/support/settledcredentials.h"
#include "tests/support/testserver.h"
#include "transport/postrequest.h"
#include "window/form1.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QListView>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <stdexcept>

inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

inline void PrintTo(const RecordingUserPrompts::Message& message, std::ostream* out) {
    *out << (message.icon == UserPrompts::Icon::Warning ? "warning " : "information ");
    PrintTo(message.text, out);
}

class Form1Fixture : public ::testing::Test {
protected:
    Form1Fixture() { restart(); }

    // Closes the window, if open, opens a new one as a new start of the program does, and lets the
    // credential store answer.
    void restart() {
        open();
        finishCredentialJobsOrThrow();
    }

    // The same without waiting for the credential store: the window is active when it returns.
    void open() {
        window.reset();
        window = std::make_unique<Form1>(prompts, server.url("api/").toUtf8());
        window->show();
        window->activateWindow();
        if (!QTest::qWaitForWindowActive(window.get()))
            throw std::runtime_error("the window did not become active");
    }

    template <typename Control = QWidget> Control& control(const char* name) const {
        const auto found = window->findChildren<Control*>(QString::fromLatin1(name));
        if (found.size() != 1)
            throw std::runtime_error(std::string("no single control named ") + name);
        return *found.front();
    }

    QLineEdit& txtUsername() const { return control<QLineEdit>("txtUsername"); }
    QLineEdit& txtPassword() const { return control<QLineEdit>("txtPassword"); }
    QCheckBox& chkSaveSettings() const { return control<QCheckBox>("chkSaveSettings"); }
    PictureButton& cmdLogin() const { return control<PictureButton>("cmdLogin"); }
    PictureButton& cmdDownload() const { return control<PictureButton>("cmdDownload"); }
    QListView& lstMailingCodes() const { return control<QListView>("lstMailingCodes"); }

    int rowCount() const { return lstMailingCodes().model()->rowCount(); }
    QModelIndex rowIndex(int row) const { return lstMailingCodes().model()->index(row, 0); }
    // The text that row shows.
    QString rowText(int row) const { return rowIndex(row).data().toString(); }
    QStringList rowTexts() const {
        QStringList texts;
        for (int row = 0; row < rowCount(); ++row)
            texts << rowText(row);
        return texts;
    }

    bool showsMailingsPanel() const {
        return control("picMailings").isVisible() && !control("picLogin").isVisible();
    }

    // The click returns once its handler has finished, requests and prompts included.
    static void click(QWidget& widget) { QTest::mouseClick(&widget, Qt::LeftButton); }

    void typeCredentials(const QString& user, const QString& password) {
        txtUsername().setText(user);
        txtPassword().setText(password);
    }

    // Signs in with the given mailing-list reply; the window then shows the mailings panel.
    void signIn(const QByteArray& mailingListReply) {
        server.answer(kListMailingsPath, mailingListReply);
        typeCredentials("demo", "veltrano");
        click(cmdLogin());
        if (!showsMailingsPanel())
            throw std::runtime_error("the sign-in did not reach the mailings panel");
    }

    void clickRow(int row) {
        QListView& list = lstMailingCodes();
        // Long lists are laid out in batches between events; a person clicks a row once it shows.
        if (!QTest::qWaitFor([&] { return list.visualRect(rowIndex(row)).isValid(); }))
            throw std::runtime_error("the row was never laid out");
        list.scrollTo(rowIndex(row));
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {},
                          list.visualRect(rowIndex(row)).center());
    }

    QList<TestServer::Request> requestsTo(const QByteArray& path) const {
        QList<TestServer::Request> found;
        for (const TestServer::Request& request : server.requests())
            if (request.path == path)
                found << request;
        return found;
    }

    // Runs `step` once, from the event loop, as soon as a request of the window waits for its
    // reply and the server holds it. The timer lives until the test ends.
    void whileRequestWaits(std::function<void()> step) {
        auto timer = std::make_unique<QTimer>();
        timer->setInterval(5);
        QObject::connect(timer.get(), &QTimer::timeout, timer.get(),
                         [this, timer = timer.get(), step = std::move(step),
                          requestsBefore = server.requests().size()] {
                             if (!requestPending() || server.requests().size() == requestsBefore)
                                 return;
                             timer->stop();
                             step();
                         });
        timer->start();
        waitTimers.push_back(std::move(timer));
    }

    ForgottenCredentials forgottenCredentials;
    TestServer server;
    RecordingUserPrompts prompts;
    std::unique_ptr<Form1> window;
    std::vector<std::unique_ptr<QTimer>> waitTimers;
};
