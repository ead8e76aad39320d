#pragma once

#include <QListView>

// The mailing list keeps its selected row as the old list did: a click into the blank space below
// the rows, or a Ctrl+click on the selected row, leaves it selected, so Download stays usable.
class MailingListView : public QListView {
    Q_OBJECT
public:
    using QListView::QListView;

protected:
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event) const override;
};
