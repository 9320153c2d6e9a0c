#pragma once
// Scales a scene to a new size in place: picture, mask and the wave layers' amplitude and
// distortion. The thumbnail, weather, sounds, objects and OrgWidth/OrgHeight stay.
class TProject;

// With Proportional the size is first fitted to the picture's aspect ratio, inside the
// requested size. The project must hold a picture; an empty one (or a zero height with
// Proportional) raises "Division by zero", as do errors of the bitmap operations.
void ResizeProject(bool proportional, TProject& project, int newWidth, int newHeight);
