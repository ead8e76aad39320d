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

// Remembers both; an empty password removes the remembered one. The password follows its user
// name: when the store does not keep the name, nothing changes, and a new password that the
// credential store does not take leaves no old one behind. The credential store's part finishes
// later, after any earlier job of it.
void rememberCredentials(const QString& userName, const QString& password);

// Leaves both the "Login" and the "Password" setting empty and starts removing the stored password.
void forgetCredentials();

// A change of the stored password that has not finished (a forget, or a new password replacing the
// old one) is marked in the settings until the credential store has done it. One that an earlier
// run left unfinished is finished as a forget, by the next start or the next reading of the
// password, before anything reads the password; this password then counts as not remembered.

// The most bytes a remembered password has: as much as the longest password a command takes on its
// standard input. A user name is shorter still: the window lays it out in its box at every blink of
// the cursor, and a long one (thousands of accents on one letter, say) keeps a core busy. Longer
// ones were planted or pasted by mistake; they are not loaded, and the log says so.
inline constexpr qsizetype kLongestRememberedPassword = 65536;
inline constexpr qsizetype kLongestRememberedUserName = 1024;

// What is remembered, empty texts for nothing. The stored password counts only while a user name
// is remembered, and it comes late: `passwordArrived` gets it from the event loop once the
// credential store answers with one, unless `receiver` is gone by then. With no password there or
// no answer it is never called. A clear-text password that an older version left in the registry
// comes at once instead; it is moved to the credential store and blanked in the registry.
RememberedCredentials
readRememberedCredentials(const QObject* receiver,
                          std::function<void(const QString&)> passwordArrived);

// What is remembered, for a program without a window, which waits for the credential store at most
// `timeLimit`. The password is asked for only when `withPassword` and a user name is remembered;
// with `withPassword`, an unfinished forget is finished first. Nothing else is changed: a
// clear-text password that an older version left in the registry is used where it is; moving it is
// the window's job. False in `answered` when the credential store was asked and did not answer in
// time (a locked keyring whose prompt nobody sees, say); true in `storeHeld` when another program
// held the settings store past the wait, so that nothing could be read.
struct RememberedReading {
    RememberedCredentials credentials;
    bool answered = true;
    bool storeHeld = false;
};
RememberedReading readRememberedCredentialsWaiting(bool withPassword,
                                                   std::chrono::milliseconds timeLimit);
