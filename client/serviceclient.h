#pragma once

#include "client/outcome.h"
#include "service/exportkinds.h"
#include "service/mailingtable.h"

#include <QByteArray>
#include <QByteArrayView>

class RequestWatch;

// The user name and password as the service gets them: UTF-8, trimmed of spaces.
struct SignIn {
    QByteArray user;
    QByteArray password;
};

// The service's flows that the window and the commands share, one request each, one at a time.
// A failed reply or transfer is a failure whose text is the window's message for it.
class ServiceClient {
public:
    // `serviceBaseAddress` ends with "/api/"; `watch` lives as long as the client.
    ServiceClient(QByteArray serviceBaseAddress, RequestWatch& watch);

    // Whether the service takes the user name and password.
    Outcome<Done> checkSignIn(const SignIn& signIn);
    Outcome<VeltranoService::MailingTable> loadMailings(const SignIn& signIn);
    // The export text of the mailing's recipients of that kind (see recipientExportText()).
    Outcome<QByteArray> fetchRecipients(const SignIn& signIn, QByteArrayView mailingCode,
                                        VeltranoService::RecipientList list);

private:
    Outcome<QByteArray> post(const QByteArray& url, const QByteArray& body);
    Outcome<QByteArray> postMailingListRequest(const SignIn& signIn);

    const QByteArray m_base;
    RequestWatch& m_watch;
};
