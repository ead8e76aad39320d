#pragma once

// The remembered sign-in credentials. The user name is the "Login" user setting; the password lives
// in the operating system's credential store, never in the registry, whose "Password" setting is
// kept as the empty text. Without a working credential store the password is simply not
// remembered. No call waits more than a few seconds, none shows or logs anything.

#include <QString>

struct RememberedCredentials {
    QString userName;
    QString password;
};

// Remembers both; an empty password removes the remembered one.
void rememberCredentials(const QString& userName, const QString& password);

// Leaves both the "Login" and the "Password" setting empty and removes the stored password.
void forgetCredentials();

// What is remembered, empty texts for nothing. The stored password counts only while a user name
// is remembered. A clear-text password that an older version left in the registry is moved to the
// credential store and blanked in the registry.
RememberedCredentials readRememberedCredentials();
