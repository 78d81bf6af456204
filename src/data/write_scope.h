#pragma once
// One user action that writes, as one transaction (or, inside one already
// open, as a savepoint of it). What the action writes is kept only when
// commit() is reached; when the scope ends otherwise (an exception, a
// refusal, an early return) everything it wrote is rolled back and the
// table objects it touched are read again, so they show what is stored.
// Questions to the user belong before the scope opens: a transaction is
// never left open while a window waits for an answer.
#include <QList>

class TDMDB;
namespace ds {
class DataSet;
}

class WriteScope {
public:
    explicit WriteScope(TDMDB &dm, QList<ds::DataSet *> touched = {});
    ~WriteScope();
    WriteScope(const WriteScope &) = delete;
    WriteScope &operator=(const WriteScope &) = delete;

    // A table object the action changes, re-read when it is undone.
    void touch(ds::DataSet *t);
    // Keeps what was written (the outermost scope commits the transaction).
    void commit();
    bool committed() const { return done_; }

private:
    TDMDB &dm_;
    QList<ds::DataSet *> touched_;
    int level_ = 0;
    bool done_ = false;
};
