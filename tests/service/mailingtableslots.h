#pragma once

// A mailing table's slots as lists, slot 0 first, to compare whole tables in one expectation.
#include "service/mailingtable.h"

#include <QList>

inline QList<QByteArray> codesOf(const VeltranoService::MailingTable& table) {
    QList<QByteArray> codes;
    for (qsizetype slot = 0; slot < table.slotCount(); ++slot)
        codes << table.code(slot).toByteArray();
    return codes;
}

inline QList<QByteArray> namesOf(const VeltranoService::MailingTable& table) {
    QList<QByteArray> names;
    for (qsizetype slot = 0; slot < table.slotCount(); ++slot)
        names << table.name(slot).toByteArray();
    return names;
}
