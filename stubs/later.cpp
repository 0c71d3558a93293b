// Temporary empty bodies for functions whose modules are still being written.
// Whoever implements one of these deletes it from here in the same change.
