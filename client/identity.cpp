/*
 * Names the program to Qt through QCoreApplication's static setters, with the version fixed at
 * build time.
 */
#include "client/identity.h"

#include "app/version.h"

#include <QCoreApplication>

void setApplicationIdentity() {
    QCoreApplication::setApplicationName(QStringLiteral("Veltrano Helper"));
    // The version string comes from app/version.h.
    QCoreApplication::setApplicationVersion(QStringLiteral(VELTRANO_HELPER_VERSION));
    QCoreApplication::setOrganizationName(QStringLiteral("Veltrano"));
    QCoreApplication::setOrganizationDomain(QStringLiteral("veltrano.com"));
}
