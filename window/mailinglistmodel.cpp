#include "window/mailinglistmodel.h"

#include "client/displaytext.h"

#include <limits>

void MailingListModel::setTable(VeltranoService::MailingTable table) {
    beginResetModel();
    m_table = std::move(table);
    endResetModel();
}

int MailingListModel::rowCount(const QModelIndex& parent) const {
    // Views count rows in int; a reply bounded to 1 GiB has fewer entry lines than that.
    if (parent.isValid())
        return 0;
    return int(std::min<qsizetype>(m_table.mailingCount(), std::numeric_limits<int>::max()));
}

QVariant MailingListModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    return textForDisplay(m_table.name(index.row() + 1), kShownNameLength);
}

QModelIndexList MailingListModel::match(const QModelIndex& start, int role, const QVariant& value,
                                        int hits, Qt::MatchFlags flags) const {
    const bool typedSearch = role == Qt::DisplayRole &&
                             flags == (Qt::MatchStartsWith | Qt::MatchWrap) &&
                             value.metaType() == QMetaType::fromType<QString>() &&
                             checkIndex(start, CheckIndexOption::IndexIsValid);
    if (!typedSearch)
        return QAbstractListModel::match(start, role, value, hits, flags);
    const QString prefix = value.toString();
    const int rows = rowCount();
    QModelIndexList found;
    for (int step = 0; step < rows && (hits < 0 || found.size() < hits); ++step) {
        const int row = (start.row() + step) % rows;
        if (nameStartsWith(row, prefix))
            found << index(row);
    }
    return found;
}

bool MailingListModel::nameStartsWith(int row, const QString& prefix) const {
    // Each UTF-16 unit of the prefix needs at least one byte of the name, and its first
    // 4 x prefix-length bytes hold at least as many units as the prefix.
    const QByteArrayView name = m_table.name(row + 1);
    if (name.size() < prefix.size())
        return false;
    const QByteArrayView enough = name.first(std::min(name.size(), 4 * prefix.size()));
    return QString::fromUtf8(enough).startsWith(prefix, Qt::CaseInsensitive);
}
