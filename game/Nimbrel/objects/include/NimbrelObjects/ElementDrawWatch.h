#pragma once
// A look at every element draw, as it is drawn: the element's group of the model and its world
// matrix then hold the place it takes on the screen this time, also for each piece that a level
// draws through one element. The harness's checks of what the screen shows read it; the game
// sets none. One watch at a time; null for none.
class CObjectsBase;
struct ElementRecord;

using ElementDrawWatch = void (*)(CObjectsBase& object, const ElementRecord& element, void* pUser);
void WatchElementDraws(ElementDrawWatch watch, void* pUser);
