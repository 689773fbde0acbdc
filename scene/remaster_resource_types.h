#pragma once
// The seven resource types of the remastered data files: "costumedata",
// "limbanimdata", "roomdata", "hinttabledata" (validated blocks), "costume",
// "room" and "table" (objects built over them). Game start-up registers them
// once, before anything asks for them.

namespace qon {
class ResourceManager;
}

void RegisterRemasterResourceTypes(qon::ResourceManager* manager);
