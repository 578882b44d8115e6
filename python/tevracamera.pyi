"""GigE Vision and USB3 Vision cameras through the TevraCamera library; frames as NumPy arrays."""

from types import TracebackType
from typing import Iterator, Literal, NamedTuple, Optional, Type, Union

import numpy
import numpy.typing

# Read back in lower case; set in any case.
PixelFormat = Literal[
    "mono8",
    "mono10",
    "mono12",
    "mono16",
    "mono10p",
    "mono12p",
    "mono12packed",
    "bayergr8",
    "bayerrg8",
    "bayergb8",
    "bayerbg8",
    "bayergr10",
    "bayerrg10",
    "bayergb10",
    "bayerbg10",
    "bayergr12",
    "bayerrg12",
    "bayergb12",
    "bayerbg12",
    "bayergr16",
    "bayerrg16",
    "bayergb16",
    "bayerbg16",
    "rgb8",
    "bgr8",
    "yuv422_8",
    "yuv422_8_uyvy",
]
TriggerSource = Literal["software", "line0", "line2", "line3", "source13"]
Frame = numpy.typing.NDArray[numpy.uint8] | numpy.typing.NDArray[numpy.uint16]

OK: int
NOT_FOUND: int
OPEN_FAILED: int
FRAME_UNCONVERTIBLE: int
NO_DEVICE: int
NO_HANDLE: int
TIMEOUT: int
DEVICE_LOST: int

class CameraError(Exception):
    """A camera operation failed; status is the interface's status."""

    status: int
    message: str
    def __init__(self, status: int, message: str) -> None: ...

FeatureValue = Union[int, float, str, bool]

class FeatureRange(NamedTuple):
    """What an integer or float feature takes now: minimum..maximum in steps of increment
    (None for a float without one); unit as the camera gives it, possibly ''."""

    minimum: Union[int, float]
    maximum: Union[int, float]
    increment: Optional[Union[int, float]]
    unit: str

class FeatureInfo(NamedTuple):
    """A feature as the camera describes it."""

    name: str
    display_name: str
    category: str
    tooltip: str
    type: Literal["integer", "float", "enumeration", "boolean", "string", "command", "register", "category"]
    access: Literal["RW", "RO", "WO", "NA"]  # as of now: locks and selectors count
    visibility: Literal["beginner", "expert", "guru", "invisible"]

class RefusedSetting(NamedTuple):
    """A setting load_settings could not load, with the camera's sentence."""

    name: str
    value: str
    reason: str

class Features:
    """The camera's features by GenICam name (Camera.features).

    features[name] reads the value the camera holds, typed by the feature: int, float,
    str (enumerations and strings) or bool; features[name] = value writes it (TypeError
    for a value of another type). `in` and iteration cover every feature but the
    categories, in the order of the camera's description. Whatever the camera refuses
    raises CameraError with the camera's sentence ('Width=999999 refused: outside 16..640 px').
    reopen() and reconnect=True apply again the properties' settings, not those made here.
    """

    def __getitem__(self, name: str) -> FeatureValue: ...
    def __setitem__(self, name: str, value: FeatureValue) -> None: ...
    def __contains__(self, name: object) -> bool: ...
    def __iter__(self) -> Iterator[str]: ...
    def __len__(self) -> int: ...
    def range(self, name: str) -> FeatureRange:
        """Integer and float features; TypeError for another type."""
    def entries(self, name: str) -> list[str]:
        """The entries an enumeration takes now; TypeError for another type."""
    def info(self, name: str) -> FeatureInfo: ...
    def execute(self, name: str) -> None:
        """Runs a command feature ('TriggerSoftware')."""

def list_cameras() -> list[str]:
    """Serials of every attached camera, in the camera library's order; [] when there is none."""

class GrabbedFrame:
    """A frame with its information, as Camera.grab_frame() returns it."""

    @property
    def image(self) -> Frame:
        """The image, as grab() returns it."""
    @property
    def frame_id(self) -> int:
        """The camera's frame id, rising by one per frame it sent (16-bit GigE ids go on past 65535)."""
    @property
    def device_timestamp_ns(self) -> Optional[int]:
        """The camera's timestamp in nanoseconds; None when the camera gives none."""
    @property
    def host_timestamp_ns(self) -> int:
        """When the host received the frame, on the monotonic clock (time.monotonic_ns())."""
    @property
    def host_realtime_ns(self) -> int:
        """When the host received the frame, on the wall clock (time.time_ns())."""
    @property
    def lost(self) -> int:
        """Frames the camera sent since the previous grab_frame() that never arrived; 0 after start()."""
    @property
    def width(self) -> int: ...
    @property
    def height(self) -> int: ...
    @property
    def pixel_format(self) -> str:
        """The PFNC name of the format the camera sent ('Mono8', 'BayerRG12', ...)."""
    @property
    def chunks(self) -> dict[str, int | float]:
        """Chunk data by name without the 'Chunk' prefix ({'ExposureTime': 5000.0, ...}); {} when none."""

class Camera:
    """An opened camera; close() or the end of a with block closes it."""

    def __init__(
        self,
        serial: str,
        *,
        reconnect: bool = False,
        reconnect_timeout: float = 30.0,
        reconnect_interval: float = 1.0,
    ) -> None:
        """Opens the camera; CameraError (NOT_FOUND, OPEN_FAILED, ...) when it cannot.

        reconnect=True: when the camera is lost, grab and trigger_grab wait for it (looking
        every reconnect_interval seconds), open it again with the settings this object made,
        resume grabbing and fetch the frame, once per loss; CameraError (DEVICE_LOST) only when
        it is not back within reconnect_timeout seconds (0: for ever). Ctrl-C ends the wait
        (KeyboardInterrupt). The lost and back lines go to the 'tevracamera' logger as warnings.
        """
    def close(self) -> None:
        """Stops grabbing and closes the camera. Closing again does nothing."""
    def reopen(self) -> None:
        """Closes and opens the camera again, once, applying the settings this object made
        and grabbing again if it was started; CameraError when it is not there or refuses one."""
    def __enter__(self) -> "Camera": ...
    def __exit__(
        self,
        exc_type: Optional[Type[BaseException]],
        exc: Optional[BaseException],
        traceback: Optional[TracebackType],
    ) -> None: ...
    def init(self) -> None:
        """Trigger mode on, trigger source 'line0', pixel format 'rgb8'."""
    def start(self) -> None: ...
    def stop(self) -> None: ...
    def trigger(self) -> None:
        """Fires the software trigger once."""
    def grab(self, out: Optional[Frame] = None) -> Frame:
        """The next frame (up to 1 s): (H, W) uint8 Mono8, (H, W, 3) uint8 BGR, uint16 for 16-bit.

        Without out, a new array that later grabs never change. With out, the frame is
        written into out (a writable C-contiguous array of the frame's shape and dtype,
        ValueError otherwise) and out is returned.
        """
    def trigger_grab(self, out: Optional[Frame] = None) -> Frame:
        """Fires the software trigger, then fetches the frame as grab does (up to 3 s)."""
    def grab_frame(self) -> GrabbedFrame:
        """The next frame as grab() gives it (up to 1 s), with its frame id, timestamps, lost and chunks."""
    def trigger_grab_frame(self) -> GrabbedFrame:
        """Fires the software trigger, then fetches the frame as grab_frame does (up to 3 s)."""
    @property
    def serial(self) -> str: ...
    # Every property reads what the camera holds; a value the camera refuses raises
    # CameraError with the camera's sentence (naming the value and its range or entries),
    # and the camera keeps its own.
    @property
    def exposure_time(self) -> float:
        """Microseconds; setting it turns auto exposure off."""
    @exposure_time.setter
    def exposure_time(self, microseconds: float) -> None: ...
    @property
    def gain(self) -> float:
        """Setting it turns auto gain off."""
    @gain.setter
    def gain(self, value: float) -> None: ...
    @property
    def pixel_format(self) -> str:
        """The camera's PixelFormat in lower case ('mono8', 'rgb8', 'bayerrg12', ...).

        'rgb8' on a camera without RGB8 selects BGR8, else its 8-bit Bayer format, else YUV 4:2:2."""
    @pixel_format.setter
    def pixel_format(self, name: PixelFormat) -> None: ...
    @property
    def trigger_mode(self) -> bool: ...
    @trigger_mode.setter
    def trigger_mode(self, on: bool) -> None: ...
    @property
    def trigger_source(self) -> str:
        """The camera's TriggerSource in lower case."""
    @trigger_source.setter
    def trigger_source(self, name: TriggerSource) -> None: ...
    @property
    def trigger_delay_ms(self) -> float:
        """Delay between trigger and exposure in milliseconds, as the camera holds it."""
    @trigger_delay_ms.setter
    def trigger_delay_ms(self, milliseconds: int) -> None: ...
    def save_settings(self, path: str) -> None:
        """Every readable and writable feature to a file, in an order that loads back."""
    def load_settings(self, path: str) -> list[RefusedSetting]:
        """Loads a file save_settings wrote; returns what the camera refused ([] for nothing)."""
    @property
    def features(self) -> Features:
        """Every feature of the camera by GenICam name."""
    @property
    def frame_number(self) -> int:
        """Fetches a frame and reports its number."""
    @property
    def width(self) -> int:
        """The camera's Width (no frame is fetched)."""
    @property
    def height(self) -> int:
        """The camera's Height (no frame is fetched)."""
    @property
    def reconnects(self) -> int:
        """Times the camera came back after a loss (reconnect=True)."""
    @property
    def frames_missed(self) -> int:
        """Frames a free-running camera sent while it was away (estimated from its rate)."""
