#pragma once
// The tree-shaped description of a satellite model: one SatelliteUnit per node, with the side of
// its parent it is attached to. Plain records, stored with scenes and model templates through the
// engine's JSON record facility (fields in the order below).
#include <cstdint>
#include <string>
#include <vector>

#include "engine/json/Fields.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

namespace vantaro {

// Attachment sides.
enum class Direction : int32_t {
  Forward = 0,
  Right = 1,
  Back = 2,
  Left = 3,
  FAndB_F = 4,
  LAndR_R = 5,
  FAndB_B = 6,
  LAndR_L = 7,
  Every_F = 8,
  Every_R = 9,
  Every_B = 10,
  Every_L = 11,
};

// A node that another node's side is locked against.
struct LockObjs {
  std::string nodeName;
  Direction dir = Direction::Forward;

  static void DeclareFields(engine::FieldList<LockObjs>& f) {
    f("nodeName", &LockObjs::nodeName)("dir", &LockObjs::dir);
  }
};

struct SatelliteUnit {
  std::vector<SatelliteUnit> satellites;  // child nodes
  std::string rootName;
  std::string dependName;
  engine::Quaternion rotate;
  engine::Vector3 pos;
  std::string templateName;  // the model template of this node
  std::string nodeName;
  Direction dir = Direction::Forward;
  engine::Vector3 angleOffSet;
  engine::Vector3 nodescale;
  engine::Vector3 asRootScale;
  int32_t sort = 0;
  engine::Quaternion localRotate;
  std::vector<LockObjs> lockObjs;
  bool isSameDepth = false;

  static void DeclareFields(engine::FieldList<SatelliteUnit>& f) {
    f("satellites", &SatelliteUnit::satellites)("rootName", &SatelliteUnit::rootName)(
        "dependName", &SatelliteUnit::dependName)("rotate", &SatelliteUnit::rotate)("pos", &SatelliteUnit::pos)(
        "templateName", &SatelliteUnit::templateName)("nodeName", &SatelliteUnit::nodeName)(
        "dir", &SatelliteUnit::dir)("angleOffSet", &SatelliteUnit::angleOffSet)(
        "nodescale", &SatelliteUnit::nodescale)("asRootScale", &SatelliteUnit::asRootScale)(
        "sort", &SatelliteUnit::sort)("localRotate", &SatelliteUnit::localRotate)(
        "lockObjs", &SatelliteUnit::lockObjs)("isSameDepth", &SatelliteUnit::isSameDepth);
  }
};

}  // namespace vantaro
