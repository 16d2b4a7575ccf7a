// The sample Today document: a carousel of four items, the tag, statistics, week and
// around-the-world rows, and three lists of levels.
#include "TodayInfo.h"

// The literal lasts for the whole run, so the pointer may be kept and must not be freed.
// TodayInfo::example parses it, so an edit has to satisfy the readers: a carousel item that lacks
// its title, color, caption or cloudpath would lose the whole carousel without an error.
const char* TodayInfo::exampleText()
{
    // The raw string lets quotes stand unescaped and ends at its json delimiter. Reading it fills
    // the carousel and seven rows, in this order: tags, stats, calendar, around the world and
    // three lists. The carousel items cover a list, a search (twice) and a path. The lists differ
    // in their lenient texts: "Most Loved" gives a tab and a sort, "New Arrivals" neither, "Into
    // the Blue" a search. Titles are part of a list row's id, so two lists with one title would
    // share an id.
    return R"json([
  {"type": "carousel", "items": [
    {"title": "Spring Is Here", "color": "3F8F5A", "caption": "ELEVEN FRESH PATTERNS", "cloudpath": "Menu/carousel-spring.png",
     "list": ["AnaNunez--Garden", "PainterJo--Lanterns", "Mira--Orchard", "Mira--Tulips", "Sol--Meadow", "Sol--Dahlias",
              "AnaNunez--Tiles", "Juno--Kites", "Rhea--Koi", "PainterJo--Mill", "Ines--Lisbon"]},
    {"title": "By the Sea", "color": "2A6FB0", "caption": "HARBOURS, REEFS AND LIGHTHOUSES", "cloudpath": "Menu/carousel-sea.png",
     "search": "sea"},
    {"title": "Night Skies", "color": "3B2F73", "caption": "STARS, COMETS AND NEBULAE", "cloudpath": "Menu/carousel-night.png",
     "search": "night"},
    {"title": "Pattern of the Day", "color": "C2543A", "caption": "TODAY ONLY", "cloudpath": "Menu/carousel-today.png",
     "path": "Kai--Reef"}
  ]},
  {"type": "tags", "buttons": [
    {"title": "Flowers", "search": "flowers", "icon": "flowers", "color": "D9488B"},
    {"title": "Animals", "search": "animals", "icon": "animals", "color": "C77D2E"},
    {"title": "Geometric", "search": "geometric", "icon": "geometric", "color": "3B7DD8"},
    {"title": "Space", "search": "space", "icon": "space", "color": "5B45B0"},
    {"title": "Food", "search": "food", "icon": "food", "color": "D6453D"},
    {"title": "Places", "search": "places", "icon": "places", "color": "2E9E6B"}
  ]},
  {"type": "stats", "stats": [
    {"title": "Patterns", "stat": "1,240", "caption": "in the gallery"},
    {"title": "New", "stat": "12", "caption": "this week"},
    {"title": "Artists", "stat": "48", "caption": "worldwide"},
    {"title": "Painted", "stat": "2.1M", "caption": "this month"}
  ]},
  {"type": "calendar"},
  {"type": "aroundTheWorld"},
  {"type": "list", "title": "Most Loved", "cta": "See All", "tab": "allPatterns", "sort": "progressDecrease",
   "list": ["PainterJo--Harbour", "Kai--Fjord", "AnaNunez--Cafe", "Kai--Lighthouse", "Kai--Dunes", "Tomas--Owls",
            "Lena--Comet", "Oskar--Market"]},
  {"type": "list", "title": "New Arrivals", "cta": "More",
   "list": ["Kai--Reef", "PainterJo--Mill", "AnaNunez--Tiles", "AnaNunez--Garden", "PainterJo--Lanterns", "Mira--Orchard",
            "Mira--Tulips", "Tomas--Owls", "Tomas--Foxes", "Lena--Comet", "Lena--Nebula", "Oskar--Market", "Oskar--Bakery",
            "Rhea--Koi", "Rhea--Coral", "Juno--Kites", "Juno--Carousel", "Sol--Meadow", "Sol--Dahlias", "Ines--Lisbon",
            "Ines--Porto", "Bo--Pumpkins", "Bo--Snowfall", "Vera--Mosaic", "Vera--Spirals", "Ada--Letters", "Ada--Maps",
            "Kai--Fjord", "Kai--Dunes", "PainterJo--Harbour", "AnaNunez--Cafe", "Kai--Lighthouse"]},
  {"type": "list", "title": "Into the Blue", "cta": "Search", "search": "blue",
   "list": ["PainterJo--Harbour", "Kai--Fjord", "Kai--Reef", "Kai--Lighthouse", "Rhea--Koi", "Rhea--Coral", "Lena--Nebula",
            "Ines--Porto", "Bo--Snowfall"]}
])json";
}
