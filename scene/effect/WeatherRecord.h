// What the game keeps of its weather: for rain, snow and leaves the switch and the four values
// the script last gave, whether or not that effect runs. Switching an effect on (and loading a
// save) hands the stored values to it.
#pragma once

struct WeatherEffectRecord {
  int on = 0;
  int power = 0;   // particle count
  int speed = 0;
  int angle = 0;   // direction in degrees
  int spread = 0;  // random spread in degrees
};

struct WeatherRecord {
  WeatherEffectRecord rain{0, 100, 0, 0, 5};
  WeatherEffectRecord snow{0, 1000, 0, 0, 5};
  WeatherEffectRecord leaves{0, 300, 5, 10, 10};
};
