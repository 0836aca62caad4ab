/*
 * An empty but complete class, so including code can create objects.
 */
#pragma once
class ZORBody {};
