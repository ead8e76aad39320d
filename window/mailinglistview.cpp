/*
 * Vetoes selection commands that would leave the list without its selected row; all other commands
 * pass unchanged.
 */
#include "window/mailinglistview.h"

QItemSelectionModel::SelectionFlags MailingListView::selectionCommand(const QModelIndex& index,
                                                                      const QEvent* event) const {
    const QItemSelectionModel::SelectionFlags command = QListView::selectionCommand(index, event);
    // An invalid index is a click into the blank space below the rows.
    if (!index.isValid() || command.testFlag(QItemSelectionModel::Deselect) ||
        command.testFlag(QItemSelectionModel::Toggle))
        return QItemSelectionModel::NoUpdate;
    return command;
}
