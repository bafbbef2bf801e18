// An engine layer with no sources yet.
