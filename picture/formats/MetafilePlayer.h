#pragma once
// Plays decoded metafile commands onto a painter.

#include "MetafileScript.h"

class QPainter;
class QRect;

// Draws the script stretched so that its device frame covers dest. Drawing
// stays inside dest; the painter's state is restored afterwards. Throws
// EInvalidGraphic, having drawn part of it, when its drawings together
// cover dest more than 64 times.
void PlayMetafile(const MetafileScript& script, QPainter& painter, const QRect& dest);
