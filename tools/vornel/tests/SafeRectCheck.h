#pragma once
// What the safe-rectangle check of the sample holds, on one scene source or one picture recipe
// at a time, so that a small fixture shows each rule. Every fault is one line naming the scene,
// the element or picture, and the place where it leaves the rectangle.
#include <set>
#include <string>
#include <vector>

#include "NimbrelSceneSource/SceneSource.h"

// The rows and columns of the reference screen that every screen shape shows.
constexpr float kSafeLeft = 32.0f, kSafeTop = 114.0f, kSafeRight = 992.0f, kSafeBottom = 654.0f;

// The elements that a level's script hands to its level as pictures the level draws itself, at
// places of its own (a disc on its dummies, a coin on its piles, a card in a hand, the water over
// the pipes): read from the script's `setObjectParameters` calls, by the parameter that gives each
// its role.
std::set<std::string> SafeRect_PlacedByTheLevel(const std::string& scriptText);

// The faults of one scene: each element drawn in the scene's fit (interface: the scene is an
// interface object other than the menu), at every place it may be drawn (its first place, its
// named positions and the object's, its named scales and rotations and its tracks' keys), lies
// inside the safe rectangle; a `decorative` picture and a picture the level places itself
// (placedByTheLevel) are let be.
std::vector<std::string> SafeRect_SceneFaults(const SceneSource& source, bool interface,
                                              const std::set<std::string>& placedByTheLevel);

// The pictures a script shows whole with `_waitForImage`, as the script names them.
std::vector<std::string> SafeRect_ShownPictures(const std::string& scriptText);

// The fault of a picture shown whole, drawn from its recipe: it is fitted to the screen as the
// scene's reference screen is, so what it draws over its ground (fill, gradient, noise) must lie
// inside the safe rectangle, scaled to the picture's size. Empty when it does; `what` names the
// picture in the fault.
std::string SafeRect_PictureFault(const std::string& recipePath, const std::string& what);

// The faults of the loading picture, which the fit cuts as it cuts the scene's reference screen
// (at every shape wider than 4:3), over a ground and a skyline that run to its edges: each mark
// it draws over its ground (fill, gradient, noise), drawn alone, lies inside the safe rectangle,
// scaled to the picture's size, unless it reaches the picture's edge, where it is part of the
// ground the fit may cut. One fault a mark, naming `what`, the recipe's line and where it runs.
std::vector<std::string> SafeRect_MarkFaults(const std::string& recipePath, const std::string& what);
