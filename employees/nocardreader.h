#pragma once
// The reader of a workstation that has none: the port never opens, so the
// card windows fall back to manual entry.

#include "core/reader/cardreader.h"

#include <QString>

class NoCardReader : public CardReader
{
public:
    bool open(const QString&, QString& reason) override
    {
        reason = QStringLiteral("считыватель не подключён");
        return false;
    }
    void close() override {}
    bool isOpen() const override { return false; }
    QString code() const override { return {}; }
    QString takeCode() override { return {}; }
    void clearCode() override {}
};
