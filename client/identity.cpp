#include "client/identity.h"

#include "app/version.h"

#include <QGuiApplication>

void setApplicationIdentity() {
    QCoreApplication::setApplicationName(QStringLiteral("Veltrano Helper"));
    QCoreApplication::setApplicationVersion(QStringLiteral(VELTRANO_HELPER_VERSION));
    QCoreApplication::setOrganizationName(QStringLiteral("Veltrano"));
    QCoreApplication::setOrganizationDomain(QStringLiteral("veltrano.com"));
    // Not applicationDisplayName: Qt would append it to every window title.
    QGuiApplication::setDesktopFileName(QStringLiteral("com.veltrano.Helper"));
}
