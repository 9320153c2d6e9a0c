#pragma once
// An object's picture file as the studio shows it: a GIF's first frame, a PNG's alpha, over a
// background colour, so that the dialog's views and the list's thumbnails look alike.
#include <string>

#include "platform/Bitmap32.h"

// Raises the picture library's error for a file that cannot be read.
TBitmap32 ObjectPictureOver(const std::string& fileName, TColor32 background);
// The picture over white, scaled smoothly into thumb at thumb's size (a large one picked down
// to four times that size first).
void ObjectThumbnail(const std::string& fileName, TBitmap32& thumb);
