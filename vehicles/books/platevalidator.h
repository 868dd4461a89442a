#pragma once
// The plate and search edits of the vehicle windows: only digits, Latin
// letters and Cyrillic А-я are taken, typed or pasted; anything else is
// dropped.

#include <QValidator>

class PlateValidator : public QValidator
{
public:
    explicit PlateValidator(QObject* parent = nullptr) : QValidator(parent) {}
    State validate(QString& input, int& pos) const override;
};
