#include "data/write_scope.h"

#include "data/data_module.h"

WriteScope::WriteScope(TDMDB &dm, QList<ds::DataSet *> touched) : dm_(dm), touched_(std::move(touched))
{
    level_ = dm_.openScope();
}

WriteScope::~WriteScope()
{
    if (done_)
        return;
    // Nothing may escape a destructor: a failing rollback leaves the
    // connection's own end of the transaction to undo the work.
    try {
        dm_.closeScope(level_, false, touched_);
    } catch (...) {
    }
}

void WriteScope::touch(ds::DataSet *t)
{
    if (t && !touched_.contains(t))
        touched_ << t;
}

void WriteScope::commit()
{
    if (done_)
        return;
    dm_.closeScope(level_, true, touched_);
    done_ = true;
}
