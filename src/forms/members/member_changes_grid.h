#pragma once
// A member's logged changes to personal fields as a read-only grid: when,
// by whom, which field (its caption), the value before and after, newest
// first. Shown on the member form.
#include <QTableWidget>

class MemberChangesGrid : public QTableWidget {
    Q_OBJECT
public:
    // Named "Alterações aos dados pessoais" for assistive technology until
    // the window that holds it names it after its own caption.
    explicit MemberChangesGrid(QWidget *parent = nullptr);

    // Reads and shows the member's changes; 0 (or no register) empties it.
    void showMember(qint64 member);
    qint64 member() const { return member_; }
    // The texts of a row as shown, cell by cell.
    QStringList rowTexts(int row) const;

private:
    qint64 member_ = 0;
};
