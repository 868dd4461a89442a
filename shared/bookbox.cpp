/*
 * Sizes a combo box by a fixed number of characters, whether it is made here or handed in.
 */
#include "shared/bookbox.h"

#include <QComboBox>

namespace
{
constexpr int RoomInCharacters = 20;
}

QComboBox* bookBox(QWidget* parent)
{
    auto* box = new QComboBox(parent);
    fitBookBox(box);
    return box;
}

void fitBookBox(QComboBox* box)
{
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(RoomInCharacters);
}
