// The journey's seat under an X server.
#include "JourneySeat.h"

namespace journey_private {

std::unique_ptr<Seat> NewXSeat(std::string* why) {
  *why = "journeys through an X server are not built yet";
  return nullptr;
}

}  // namespace journey_private
