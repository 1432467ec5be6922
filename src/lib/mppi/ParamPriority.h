#pragma once

namespace mppi {

// Which source holds one parameter: a change from source s at time t is let
// through when s ranks at least as high as the last accepted source, or when
// the last accepted change lies more than the hold time in the past.
// Source 0 means nobody holds the parameter.
class ParamPriority {
 public:
  virtual ~ParamPriority() = default;

  bool may_change(double now, int source) const { return source >= _last_source || now > _last_time + _hold; }
  // On acceptance records now and source.
  bool claim(double now, int source);
  void release(int source) {
    if (source == _last_source) _last_source = 0;
  }
  void reset() { _last_source = 0; }
  void set_hold(double hold) { _hold = hold; }

 private:
  double _last_time = 0.0;
  double _hold = 0.5;
  int _last_source = 0;
};

}  // namespace mppi
