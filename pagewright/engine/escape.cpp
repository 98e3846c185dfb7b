// Output escaping (being built).
