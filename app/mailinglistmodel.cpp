#include "app/mailinglistmodel.h"

#include "app/displaytext.h"

#include <limits>

void MailingListModel::setTable(VeltranoService::MailingTable table) {
    beginResetModel();
    mailingTable = std::move(table);
    endResetModel();
}

int MailingListModel::rowCount(const QModelIndex& parent) const {
    // Views count rows in int; a reply bounded to 1 GiB has fewer entry lines than that.
    if (parent.isValid())
        return 0;
    return int(std::min<qsizetype>(mailingTable.mailingCount(), std::numeric_limits<int>::max()));
}

QVariant MailingListModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    return textForDisplay(mailingTable.name(index.row() + 1), shownNameLength);
}
