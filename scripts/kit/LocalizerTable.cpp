// The game's texts, English and German, by key.
//
// Every text is an ISO-8859-1 byte string, the way the bitmap fonts draw it; letters
// outside ASCII are written as escapes so that this file stays plain ASCII:
//     \xE4 a-umlaut   \xF6 o-umlaut   \xFC u-umlaut   \xDF sharp s
//     \xC4 A-umlaut   \xD6 O-umlaut   \xDC U-umlaut
// "\n" breaks a line. The size (and, where given, the line-spacing offset) replaces the
// text object's own: the thought bubbles, the tutorial panels and the rating dialog are
// small, so their texts carry the size at which they fit.

#include "scripts/kit/Localizer.h"

namespace clovo::Localizer {

// An empty {} for size or offset leaves the optional without a value, so the text object keeps its
// own; sizes are set per language, as in Praise_1, where only the German text carries 0.8. Some
// literals are split after an escape because \x takes in every hex digit that follows: "\xDF" "e"
// must stay in two parts, since "\xDFe" would be read as one number too large for a char. Before a
// letter that is not a hex digit, as in "f\xFCr", no split is needed. The compiler joins the parts
// again, so no space appears in the text.
const std::vector<Entry>& table() {
    // key, English {text, size, offset}, German {text, size, offset}
    static const std::vector<Entry> entries = {
        {"Points", {"Points", {}, {}}, {"Punkte", {}, {}}},
        {"New", {"New", {}, {}}, {"Neuer", {}, {}}},
        {"Record", {"Record", {}, {}}, {"Rekord", {}, {}}},
        {"Final_Score", {"Your\nfinal score", {}, {}}, {"Dein\nEndergebnis", {}, {}}},
        {"Cowbell_Bonus", {"Cowbell Bonus", {}, {}}, {"Kuhglockenbonus", {}, {}}},
        {"Dark_Matter", {"Dark Matter", {}, {}}, {"Dunkle Materie", {}, {}}},
        {"Time", {"Time", {}, {}}, {"Zeit", {}, {}}},
        {"Loading", {"Loading", {}, {}}, {"Lade", {}, {}}},
        {"Air_Filter", {"Air Filter", 0.23, {}}, {"Luftfilter", 0.2, {}}},
        {"Coming_Soon", {"Coming\nSoon!", {}, {}}, {"In\nK\xFCrze!", {}, {}}},
        {"Border_Text", {"BOVINE LINE DO NOT CROSS", 0.66, {}}, {"KUHABSPERRUNG", 0.75, {}}},
        {"Praise_1", {"Not bad!", {}, {}}, {"Nicht schlecht!", 0.8, {}}},
        {"Praise_2", {"Good moo-ve!", 0.8, {}}, {"Gut gemuht!", {}, {}}},
        {"Praise_3", {"Udderly great!", 0.75, {}}, {"Muuhtastisch!", 0.8, {}}},
        {"Praise_4", {"Legen-dairy!", 0.8, {}}, {"Kuhlossal!", {}, {}}},
        {"Galaxy_1", {"Milky Way", {}, {}}, {"Milchstra\xDF" "e", {}, {}}},
        {"Galaxy_2", {"Udder Space", {}, {}}, {"Weltenweide", {}, {}}},
        {"Galaxy_3", {"The Cowbell Nebula", 0.75, {}}, {"Gro\xDF" "er Kuhglockennebel", 0.6, {}}},
        {"Galaxy_4", {"Andromeadow", 0.9, {}}, {"Andromeda-Alm", 0.8, {}}},
        {"Thought_1", {"Is the\nmoon made\nof cheese?", 0.7, {}}, {"Ist der\nMond aus\nK\xE4se?", 0.7, {}}},
        {"Thought_2", {"I need\nspace.\nLots of it.", 0.7, {}}, {"Ich will\nmehr Raum.\nWeltraum!", 0.7, {}}},
        {"Thought_3", {"Moo-ve\nover,\nMars!", 0.7, {}}, {"Platz da,\nMars!\nMuuuh!", 0.7, {}}},
        {"Thought_4", {"One small\nstep for\na cow...", 0.7, {}}, {"Ein kleiner\nSchritt f\xFCr\neine Kuh...", 0.7, {}}},
        {"Thought_5", {"The grass\nis greener\nover there.", 0.7, {}}, {"Dr\xFC" "ben ist\ndas Gras\ngr\xFCner.", 0.7, {}}},
        {"Thought_6", {"Udderly\nweightless!", 0.7, {}}, {"Herrlich\nschwerelos!\nMuuh!", 0.7, {}}},
        {"Thought_7", {"Seen my\ncowbell\nanywhere?", 0.7, {}}, {"Hat wer\nmeine\nKuhglocke\ngesehen?", 0.7, {}}},
        {"Thought_8", {"Stars are\njust very\nfar-away\ndaisies.", 0.7, {}}, {"Sterne\nsind nur\nferne\nBlumen.", 0.7, {}}},
        {"Thought_9", {"Chew.\nThink.\nChew more.", 0.7, {}}, {"Kauen.\nDenken.\nKauen.", 0.7, {}}},
        {"Thought_10", {"No grazing\nnear black\nholes.", 0.7, {}}, {"Schwarze\nL\xF6" "cher sind\nkeine\nWeide.", 0.7, {}}},
        {"Thought_11", {"I'm not fat.\nI'm massive.\nAsk gravity.", 0.7, {}}, {"Nicht dick,\nnur viel\nMasse!", 0.7, {}}},
        {"Thought_12", {"Houston,\nwe have a\nmoo-blem.", 0.7, {}}, {"Houston,\nwir haben\nein Muuh-\nblem.", 0.7, {}}},
        {"Thought_13", {"The Milky\nWay? Mine,\nof course.", 0.7, {}}, {"Die Milch-\nstra\xDF" "e?\nGeh\xF6rt mir!", 0.7, {}}},
        {"Christmas_Thought", {"Jingle\ncowbells,\njingle all\nthe way!", 0.7, {}}, {"Kling,\nKuhglocke,\nklingeling!", 0.7, {}}},
        {"Free_Version_Thought", {"All the\nlevels?\nTap me,\nit's free!", 0.7, {}}, {"Alle Level?\nTipp mich\nan. Gratis!", 0.7, {}}},
        {"Full_Version_Thought", {"No ads?\nTap me for\nthe full\nversion!", 0.7, {}}, {"Keine\nWerbung?\nTipp mich\nan!", 0.7, {}}},
        {"Free_Version_Slogan", {"Get every\nlevel, free!", {}, {}}, {"Alle Level,\ngratis!", {}, {}}},
        {"Full_Version_Slogan", {"No ads,\njust moo!", {}, {}}, {"Ohne Werbung,\nnur Muuh!", {}, {}}},
        {"Remove_Ads", {"Remove\nads!", {}, {}}, {"Werbung\nweg!", {}, {}}},
        {"Get_Full_Version", {"Full Version", {}, {}}, {"Vollversion", {}, {}}},
        {"Get_Free_Version", {"Free Version", {}, {}}, {"Gratisversion", {}, {}}},
        {"Instruction_1", {"Drag Clovo back\nand let go to fly!", 0.7, {}}, {"Zieh Clovo zur\xFC" "ck\nund lass ihn los!", 0.65, {}}},
        {"Instruction_2", {"Reach the grass\nplanet to win!", 0.7, {}}, {"Lande auf dem\nGrasplaneten!", 0.65, {}}},
        {"Instruction_3", {"Grab all three\ncowbells en route!", 0.7, {}}, {"Sammle alle drei\nKuhglocken ein!", 0.65, {}}},
        {"Instruction_4", {"Pinch with two\nfingers to zoom.", 0.7, {}}, {"Mit zwei Fingern\nzoomst du.", 0.65, {}}},
        {"Instruction_5", {"Slide one finger\nto move the view.", 0.7, {}}, {"Ansicht mit einem\nFinger schieben.", 0.65, {}}},
        {"Instruction_6", {"Everything heavy\npulls Clovo close.", 0.7, {}}, {"Alles Schwere\nzieht Clovo an.", 0.65, {}}},
        {"Instruction_7", {"Rock planets are\nhard. Don't crash!", 0.7, {}}, {"Felsplaneten sind\nhart. Aufpassen!", 0.65, {}}},
        {"Instruction_8", {"Hold a finger down:\ndark matter pulls!", 0.7, {}}, {"Finger halten:\nDunkle Materie!", 0.65, {}}},
        {"Instruction_9", {"Black holes eat\ncows. Keep away!", 0.7, {}}, {"Schwarze L\xF6" "cher\nfressen K\xFChe!", 0.65, {}}},
        {"Instruction_10", {"Moons circle their\nplanet. Don't hit!", 0.7, {}}, {"Monde kreisen.\nBlo\xDF nicht rammen!", 0.65, {}}},
        {"Instruction_11", {"Rubber planets are\nbouncy. Boing!", 0.7, {}}, {"Gummiplaneten\nfedern. Boing!", 0.65, {}}},
        {"Instruction_12", {"Rings give Clovo\na ride around!", 0.7, {}}, {"Ringe nehmen Clovo\neine Runde mit!", 0.65, {}}},
        {"Instruction_13", {"Gas planets? Fly\nright in. Whoosh!", 0.7, {}}, {"Durch Gasplaneten\nfliegst du. Wusch!", 0.65, {}}},
        {"Instruction_14", {"Suns are hot.\nNo roast beef!", 0.7, {}}, {"Sonnen sind hei\xDF.\nKein Kuhbraten!", 0.65, {}}},
        {"Instruction_15", {"Mind the flares:\nthey burn too!", 0.7, {}}, {"Vorsicht, Sonnen-\nfackeln brennen!", 0.65, {}}},
        {"Instruction_16", {"White holes push\nClovo away.", 0.7, {}}, {"Wei\xDF" "e L\xF6" "cher\nsto\xDF" "en Clovo ab.", 0.65, {}}},
        {"Instruction_17", {"Asteroids knock\nClovo off course!", 0.7, {}}, {"Asteroiden sto\xDF" "en\nClovo vom Kurs!", 0.65, {}}},
        {"Instruction_18", {"In one wormhole,\nout the other!", 0.7, {}}, {"Rein ins Wurmloch,\ndr\xFC" "ben wieder raus!", 0.65, {}}},
        {"Created_By", {"Created by", {}, {}}, {"Ein Spiel von", {}, {}}},
        {"Special_Thanks", {"Special thanks", {}, {}}, {"Besonderer Dank", {}, {}}},
        {"Rate_Clovo_Drifto", {"Rate Clovo Drifto", 0.8, {}}, {"Bewerte Clovo Drifto", 0.65, {}}},
        {"Rating_Dialog_Text", {"Enjoying the flight?\nA few stars would\nmake this cow moo!", 0.65, {}}, {"Gef\xE4llt dir der Flug?\nEin paar Sterne\nmachen K\xFChe froh!", 0.65, {}}},
        {"Rate_It_Now", {"Rate it\nnow", 0.7, {}}, {"Jetzt\nbewerten", 0.7, {}}},
        {"Remind_Me_Later", {"Remind me\nlater", 0.7, {}}, {"Sp\xE4ter\nerinnern", 0.7, {}}},
        {"No_Thanks", {"No,\nthanks", 0.7, {}}, {"Nein,\ndanke", 0.7, {}}},
    };
    // The list is built on the first call and handed out by reference, not copied. The key index
    // in Localizer.cpp stores pointers to these entries and views of their keys, so the vector has
    // to stay alive and unchanged once built; const and static ensure both. Keys should be unique:
    // that index keeps the first entry for a key, and a later one with the same key would never be
    // found. The order of the entries otherwise has no effect on lookups, and a new text needs
    // only a new row.
    return entries;
}

} // namespace clovo::Localizer
