/*
 * Filters the edit in place instead of refusing it: "12-3" with the cursor at 3 becomes "123" with
 * it at 2.
 */
#include "vehicles/books/platevalidator.h"

#include "vehicles/books/refbooks.h"

QValidator::State PlateValidator::validate(QString& input, int& pos) const
{
    QString kept;
    int at = pos;
    for (int i = 0; i < input.size(); ++i) {
        if (refbooks::plateCharAccepted(input[i]))
            kept += input[i];
        else if (i < pos)
            --at;
    }
    input = kept;
    pos = at;
    return Acceptable;
}
