#pragma once

#include "service/mailingtable.h"

#include <QAbstractListModel>

// The rows of the mailing list, read from the mailing table as they are drawn: row r shows the
// name of slot r + 1, cut for display. Nothing is kept per row, so a reply of ten million entries
// costs the list no more than its visible rows.
class MailingListModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    void setTable(VeltranoService::MailingTable table);
    const VeltranoService::MailingTable& table() const { return m_table; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // Typing in the list searches every row: the names are compared from the table's bytes,
    // without making each row's text.
    QModelIndexList match(const QModelIndex& start, int role, const QVariant& value, int hits = 1,
                          Qt::MatchFlags flags = Qt::MatchFlags(Qt::MatchStartsWith |
                                                                Qt::MatchWrap)) const override;

private:
    bool nameStartsWith(int row, const QString& prefix) const;

    VeltranoService::MailingTable m_table;
};
