// SPDX-License-Identifier: MIT
// The checker's built-in words: what a player may type around a picture's
// name, and the things whose names hold the name of another thing.
#pragma once
#include <string_view>

namespace check {

// Words a player may well type as a guess (a guess may hold several: "EIN BAUM"),
// folded like answers. An answer that the game finds in one of them names its
// picture for an unrelated guess. Kept to articles and small words of a guess and the
// everyday things people name for a picture; numbers and rare words such as
// HUNDERT are left out, since nobody offers them as what a picture shows.
inline constexpr std::string_view kCommonWords[] = {
    // words of a guess around the name
    "EIN", "EINE", "EINEN", "EINER", "DER", "DIE", "DAS", "DEN", "DEM", "DES", "UND", "ODER",
    "MIT", "OHNE", "VON", "VOM", "ZUM", "ZUR", "IM", "AM", "AUF", "IST", "ES", "ICH", "KEIN",
    "KEINE", "NICHT", "WAS", "WIE", "GROSS", "KLEIN", "ALT", "NEU", "ROT", "BLAU", "GRUEN",
    "GELB", "SCHWARZ", "WEISS",
    // animals
    "KUH", "SCHAF", "ZIEGE", "SCHWEIN", "HUHN", "HAHN", "ENTE", "GANS", "VOGEL", "ADLER",
    "EULE", "TAUBE", "BAER", "LOEWE", "TIGER", "AFFE", "HASE", "FUCHS", "WOLF", "REH", "HIRSCH",
    "MAUS", "RATTE", "IGEL", "ZEBRA", "GIRAFFE", "KAMEL", "NASHORN", "PINGUIN", "DELFIN", "WAL",
    "HAI", "KROKODIL", "SCHLANGE", "FROSCH", "BIENE", "SPINNE", "KAEFER", "SCHMETTERLING",
    "SCHNECKE", "SCHILDKROETE",
    // food
    "BROT", "KUCHEN", "TORTE", "APFEL", "BIRNE", "BANANE", "KIRSCHE", "TRAUBE", "ZITRONE",
    "ORANGE", "TOMATE", "GURKE", "KARTOFFEL", "MOEHRE", "ZWIEBEL", "KAESE", "WURST", "BUTTER",
    "MILCH", "HONIG", "ZUCKER", "SALZ", "KAFFEE", "SAFT", "WEIN", "BIER", "EIS", "REIS",
    // things of the house
    "HAUS", "DACH", "TUER", "FENSTER", "WAND", "TISCH", "STUHL", "BETT", "SOFA", "LAMPE",
    "SCHRANK", "TEPPICH", "SPIEGEL", "KERZE", "BILD", "UHR", "TELEFON", "HANDY", "COMPUTER",
    "RADIO", "KAMERA", "BUCH", "BRIEF", "STIFT", "SCHERE", "MESSER", "GABEL", "LOEFFEL",
    "TELLER", "GLAS", "FLASCHE", "TOPF", "PFANNE", "EIMER", "BESEN", "KORB", "KISTE", "KOFFER",
    "TASCHE", "BRILLE", "RING", "KETTE", "KRONE", "GELD", "BALL", "PUPPE", "HAMMER", "NAGEL",
    "SAEGE", "ZANGE", "LEITER", "SEIL", "FAHNE", "GLOCKE",
    // clothes and the body
    "HOSE", "KLEID", "HEMD", "ROCK", "HUT", "MUETZE", "SCHUH", "STIEFEL", "SOCKE", "JACKE",
    "KOPF", "HAND", "FUSS", "BEIN", "ARM", "AUGE", "OHR", "NASE", "MUND", "ZAHN", "HERZ", "HAAR",
    // getting about
    "BUS", "ZUG", "BAHN", "WAGEN", "LASTWAGEN", "TRAKTOR", "MOTORRAD", "ROLLER", "SCHIFF",
    "RAKETE", "HUBSCHRAUBER", "BRUECKE", "STRASSE",
    // nature and places
    "BAUM", "BLUME", "ROSE", "TULPE", "GRAS", "BLATT", "AST", "WALD", "WIESE", "BERG", "FLUSS",
    "SEE", "MEER", "INSEL", "STRAND", "SAND", "STEIN", "SONNE", "MOND", "STERN", "WOLKE",
    "REGEN", "SCHNEE", "BLITZ", "FEUER", "STADT", "KIRCHE", "BURG", "SCHLOSS", "TURM",
    // music
    "KLAVIER", "TROMMEL", "FLOETE", "TROMPETE", "HARFE"};

// Things of their own whose names hold the name of another thing: a player who
// takes a seal for a dog and says SEEHUND names a dog picture with the answer
// HUND, unless the picture's line marks the word. Reported only while the game
// takes the word for the picture. Folded like answers.
inline constexpr std::string_view kCompoundWords[] = {
    "SEEHUND", "NILPFERD", "FLUSSPFERD", "SEEPFERDCHEN", "SCHAUKELPFERD", "SEEELEFANT",
    "SEELOEWE", "SEEKUH", "SEEIGEL", "SEESTERN", "TANKER", "TINTENFISCH", "WALFISCH",
    "MEERSCHWEINCHEN", "FLEDERMAUS", "MAUSEFALLE", "WASSERHAHN", "SCHILDKROETE", "AUTOBUS",
    "KINDERWAGEN", "MOTORRAD", "RIESENRAD", "ZAHNRAD", "FALLSCHIRM", "SONNENSCHIRM", "SANDUHR",
    "GIESSKANNE", "HANDSCHUH", "SCHLITTSCHUH", "SCHNEEMANN", "PAPIERFLIEGER", "LUFTBALLON",
    "FEDERBALL", "HUBSCHRAUBER", "MOTORBOOT", "UBOOT", "SCHLAUCHBOOT", "RUDERBOOT", "GLUEHBIRNE",
    "MAIKAEFER", "UNTERTASSE", "ATTRAPPE", "AUTOR", "AUTOMAT", "JAHRHUNDERT", "LANDSCHAFT", "PHASE",
    "SCHAFFNER", "LENKRAD", "DREIRAD", "EINRAD", "RADIO", "RADAR", "SCHRAUBENSCHLUESSEL",
    "NOTENSCHLUESSEL"};

}  // namespace check
