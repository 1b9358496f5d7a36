#pragma once
// What a colour means on the activity screens. States say the meaning; widgets pick the colour.

enum class Tone {
    Neutral,  // grey: nothing to say yet
    Info,     // blue: information, a balanced count
    Positive, // green: correct or surplus
    Negative, // red: a shortfall
    Warning,  // amber: something to look at
};
