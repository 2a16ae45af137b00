/*
 * Builds the zooming view and puts a TTntPicture in as its picture holder.
 */
#include "TNTZoomer.h"

TTNTZoomer::TTNTZoomer(QWidget* parent) : TZoomer(parent)
{
    ReplacePictureHolder(std::make_unique<TTntPicture>());
}
