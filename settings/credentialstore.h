#pragma once

// The remembered sign-in credentials. The user name is the "Login" user setting; the password lives
// in the operating system's credential store, never in the registry, whose "Password" setting is
// kept as the empty text. Without a working credential store the password is simply not
// remembered. Nothing here waits for the credential store, which may be held up by an unlock prompt
// for as long as the user likes: its jobs run on from the event loop (settings/credentialjobs.h).
// Nothing is shown or logged.

#include <QString>

#include <chrono>
#include <functional>

class QObject;

struct RememberedCredentials {
    QString userName;
    QString password;
};

// Remembers both; an empty password removes the remembered one. The credential store's part
// finishes later, after any earlier job of it.
void rememberCredentials(const QString& userName, const QString& password);

// Leaves both the "Login" and the "Password" setting empty and starts removing the stored password.
void forgetCredentials();

// What is remembered, empty texts for nothing. The stored password counts only while a user name
// is remembered, and it comes late: `passwordArrived` gets it from the event loop once the
// credential store answers with one, unless `receiver` is gone by then. With no password there or
// no answer it is never called. A clear-text password that an older version left in the registry
// comes at once instead; it is moved to the credential store and blanked in the registry.
RememberedCredentials
readRememberedCredentials(const QObject* receiver,
                          std::function<void(const QString&)> passwordArrived);

// What is remembered, for a program without a window: changes nothing, and waits for the credential
// store at most `timeLimit`. The password is asked for only when `withPassword` and a user name is
// remembered. A clear-text password that an older version left in the registry is used where it is;
// moving it is the window's job. False in `answered` when the credential store was asked and did
// not answer in time (a locked keyring whose prompt nobody sees, say).
struct RememberedReading {
    RememberedCredentials credentials;
    bool answered = true;
};
RememberedReading readRememberedCredentialsUnchanged(bool withPassword,
                                                     std::chrono::milliseconds timeLimit);
